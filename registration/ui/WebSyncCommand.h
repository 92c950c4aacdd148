#pragma once
// "Synchronize Student Web Registrations" of the main window: hands the sync to the import tool
// Rostrafin when the course holds it and the instructor agrees, else runs the web sync dialog
// and, unless it was cancelled, stores the registrations and reloads the gradebook.

#include <QObject>
#include <string>

class QAbstractButton;
class QWidget;

namespace velmora {

struct AppServices;
struct Course;

class WebSyncCommand : public QObject {
    Q_OBJECT
public:
    // Wires the command button and the transparent click area of the normal layout (may be
    // null) of mainWindow, which owns the command.
    WebSyncCommand(Course& course, AppServices& services, QWidget* mainWindow, QAbstractButton* button,
                   QWidget* clickArea);

    void lblSyncWebRegn_Click();
    void CmdSyncWebRegn_Click() { lblSyncWebRegn_Click(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Course& course_;
    AppServices& services_;
    QWidget* mainWindow_;
    QWidget* clickArea_;
};

// The question asked before a sync when the course folder holds the import tool.
std::string ImportToolQuestion();

}  // namespace velmora
