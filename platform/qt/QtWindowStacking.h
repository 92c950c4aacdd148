#pragma once
// Keeps every window that waits for an answer above the windows it blocks. The program's
// top-most windows (the progress window, "Set Scores", the chart) stay above ordinary windows,
// so a modal window given the main window as its parent would open beneath them, blocking a
// program it hides. Each modal window is therefore made, as it is shown, a transient of the
// window it must stand over: the window manager keeps a transient above its parent, top-most or
// not, also when the parent is raised later.
//
// A box is also centred on the window it belongs to by the program itself, from where that
// window's widget stands: the native window's own idea of its place cannot be trusted, since a
// window manager that has just framed a window without a title bar can leave it reading 0,0 (the
// student and session dialogs), and a box centred by it would stand in the screen's top-left
// corner.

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

    // The window the user is working in, which a box raised now belongs to: the active window
    // while it shows. When there is none showing (a window that hides itself before it reports,
    // as "Set and Close" does, or the program is not in front), the window shown or activated
    // last, or the nearest window it belongs to that still shows (the main window behind a
    // hidden "Set Scores"); nullptr when no window of the program shows.
    QWidget* WindowInFront() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Remember(QWidget* window);

    std::vector<QPointer<QWidget>> order_;  // oldest first
};

// Centres box, frame included, on owner where owner's widget stands, within the screen's free area.
// Called as the box shows, once its size is final (a message box lays itself out only then) and
// before the window manager maps it. Its frame is taken to be the one of a window with a title bar
// showing; when the window manager has framed the box otherwise, or has meanwhile placed an owner
// shown just before the box, the box is centred again.
void StandCentredOn(QWidget* box, QWidget* owner);

}  // namespace velmora
