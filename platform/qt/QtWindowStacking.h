#pragma once
// Keeps every window that waits for an answer above the windows it blocks. The program's
// top-most windows (the progress window, "Set Scores", the chart) stay above ordinary windows,
// so a modal window given the main window as its parent would open beneath them, blocking a
// program it hides. Each modal window is therefore made, as it is shown, a transient of the
// window it must stand over: the window manager keeps a transient above its parent, top-most or
// not, also when the parent is raised later.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace velmora {

class WindowStacking : public QObject {
    Q_OBJECT
public:
    // Watches the windows of the running application from now on.
    explicit WindowStacking(QObject* parent = nullptr);
    ~WindowStacking() override;

    // The window a modal window shown now must stand over: of the top-most and modal windows
    // showing (other than modal itself), the one shown or activated last; nullptr when none is
    // showing, and the window's own parent then serves.
    QWidget* OwnerForModal(const QWidget* modal = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Remember(QWidget* window);

    std::vector<QPointer<QWidget>> order_;  // oldest first
};

}  // namespace velmora
