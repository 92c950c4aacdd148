/*
 * Connects a main window's report button and its label click area to a single report run. A run
 * makes sure the Reports folder exists and asks for the student-information preference in the
 * export-filter dialog, which it stores on the course. It then writes every report page while the
 * progress window is shown, and finally opens the report summary window modally over the main
 * window. A label click counts only when the left button is released inside the label. The message
 * boxes and the cursor come from AppServices when it has them, and otherwise from the course.
 */
#include "reports/ui/ReportCommand.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "core/Files.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "reports/Reports.h"
#include "reports/ui/FrmReportSummay.h"
#include "ui/ExportFilterDialog.h"

namespace velmora {

ReportCommand::ReportCommand(Course& course, AppServices& services, QWidget* window)
    : QObject(window), course_(course), services_(services), window_(window) {
    // Both the button and the label are optional: if the window lacks either one, that path is
    // simply not wired.
    if (auto* button = window->findChild<QPushButton*>(QStringLiteral("CmdSessionSummaryReport")))
        connect(button, &QPushButton::clicked, this, &ReportCommand::CmdSessionSummaryReport_Click);
    clickArea_ = window->findChild<QLabel*>(QStringLiteral("lblSessionSummaryReport"));
    if (clickArea_ != nullptr) clickArea_->installEventFilter(this);
}

// Options 0, 1, 3 and 4 map to the same mode. Everything else maps to 2, including option 2 itself
// and out-of-range values such as -1 or 5.
int16_t ReportCommand::ReportStudentInfoModeFor(int option) {
    switch (option) {
        case 0: return 0;
        case 1: return 1;
        case 3: return 3;
        case 4: return 4;
        default: return 2;
    }
}

void ReportCommand::lblSessionSummaryReport_Click() {
    // A null service falls back to the course's own message boxes. If both are null, a folder
    // failure returns silently.
    MessageBoxes* messages = services_.messages != nullptr ? services_.messages : course_.Messages;
    if (!EnsureFolder(course_.CourseFile("Reports"))) {
        if (messages != nullptr)
            messages->Show("Unable to create 'Reports' Folder access denied", "Folder Not Found", MsgButtons::Ok,
                           MsgIcon::Information);
        return;
    }

    {
        // The inner block destroys the preferences dialog before the progress window appears and
        // the pages are written.
        ExportFilterDialog preferences(window_);
        preferences.SetHeader(
            QStringLiteral("Please choose what student information you'd like to include in the HTML report(s):"));
        preferences.SetFooter(QStringLiteral("The Student Voting Data report contains your individual students' polling ") +
                              QStringLiteral("statistics, by session and by question. Your customizations (chosen here) ") +
                              QStringLiteral("will affect how individual student data will be displayed.  "));
        preferences.SetTitle(QStringLiteral("HTML Report Display Preferences"));
        preferences.SetExportCaption(QStringLiteral("Submit"));
        preferences.exec();
        // The mode is stored before the cancel check, so a cancelled dialog still leaves the
        // chosen mode on the course.
        course_.ReportStudentInfoMode = ReportStudentInfoModeFor(preferences.SelectedOption());
        if (preferences.BlnCancel) return;
    }

    ProgressWindow* progress = course_.Progress;
    // The progress window is optional. Showing and unloading it brackets the whole page-writing
    // run.
    if (progress != nullptr) progress->Show();
    WriteAllReports(course_);
    if (progress != nullptr) progress->Unload();

    // The cursor has the same fallback as the messages. A null launcher gives a summary window
    // whose links open nothing.
    FrmReportSummay summary(course_, services_.launcher,
                            services_.cursor != nullptr ? services_.cursor : course_.Cursor, window_);
    summary.exec();
}

bool ReportCommand::eventFilter(QObject* watched, QEvent* event) {
    // A disabled click area gets no special handling, so its events go to the base filter.
    if (watched == clickArea_ && clickArea_->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress) return true;  // the click completes on release
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Pressing inside the label and releasing outside it opens nothing, because the
            // release position is checked against the label's own rect.
            if (mouse->button() == Qt::LeftButton && clickArea_->rect().contains(mouse->position().toPoint()))
                lblSessionSummaryReport_Click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
