#pragma once
// "Run / Update HTML Reports" of the main window: the report preferences (the export-option
// dialog re-captioned), every report page under the progress window, then the report summary
// window.

#include <QObject>
#include <cstdint>

#include "core/Course.h"
#include "platform/AppServices.h"

class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

class ReportCommand : public QObject {
    Q_OBJECT
public:
    // Answers the window's CmdSessionSummaryReport button and its lblSessionSummaryReport click
    // area (a child of the window); the window owns the command.
    ReportCommand(Course& course, AppServices& services, QWidget* window);

    // The student identity of the pages for the chosen preference (optExport index).
    static int16_t ReportStudentInfoModeFor(int option);

    void lblSessionSummaryReport_Click();
    void CmdSessionSummaryReport_Click() { lblSessionSummaryReport_Click(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Course& course_;
    AppServices& services_;
    QWidget* window_;
    QLabel* clickArea_ = nullptr;
};

}  // namespace velmora
