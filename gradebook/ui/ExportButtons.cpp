/*
 * Attaches the main window's export buttons and click areas to the export commands. It finds each
 * widget by object name and skips any that are missing. Buttons connect directly, and the click
 * areas go through an event filter that turns a left press and release inside the area into a
 * click. Both paths pass the course, the window's FullUpload flag and an ExportServices holding
 * the launcher and a column chooser to RunExportAll or RunExportSelected.
 */
#include "gradebook/ui/ExportButtons.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "gradebook/ExportCommands.h"
#include "ui/ExportFilterDialog.h"

namespace velmora {

// The window parents this object, so the object lives as long as the window. fullUpload is held by
// reference, so the commands act on the window's own flag.
ExportButtons::ExportButtons(Course& course, AppServices& services, bool& fullUpload, QWidget* window)
    : QObject(window), course_(course), services_(services), fullUpload_(fullUpload), window_(window) {
    setObjectName(QStringLiteral("ExportButtons"));
    if (auto* all = window->findChild<QPushButton*>(QStringLiteral("CmdExportAll")))
        connect(all, &QPushButton::clicked, this, &ExportButtons::lblExportAll_Click);
    if (auto* selected = window->findChild<QPushButton*>(QStringLiteral("CmdExportSelected")))
        connect(selected, &QPushButton::clicked, this, &ExportButtons::lblExportSelected_Click);
    // The click areas; the 120-DPI layout keeps them hidden, so there only the buttons answer.
    lblExportAll_ = window->findChild<QLabel*>(QStringLiteral("lblExportAll"));
    lblExportSelected_ = window->findChild<QLabel*>(QStringLiteral("lblExportSelected"));
    // Areas that are not found stay null and get no filter.
    for (QWidget* area : {lblExportAll_, lblExportSelected_}) {
        if (area != nullptr) area->installEventFilter(this);
    }
}

void ExportButtons::lblExportAll_Click() {
    // The chooser is passed as a callable, not a result, so the filter dialog opens only when the
    // command calls it.
    ExportServices services{services_.launcher, [this] { return ChooseGeneralColumns(); }};
    RunExportAll(course_, fullUpload_, services);
}

void ExportButtons::lblExportSelected_Click() {
    ExportServices services{services_.launcher, [this] { return ChooseGeneralColumns(); }};
    RunExportSelected(course_, fullUpload_, services);
}

// Runs the filter dialog modally. BlnCancel is checked before any option is read, and Cancel gives
// nullopt.
std::optional<int> ExportButtons::ChooseGeneralColumns() {
    ExportFilterDialog dialog(window_);
    dialog.exec();
    if (dialog.BlnCancel) return std::nullopt;
    return dialog.SelectedOption();
}

bool ExportButtons::eventFilter(QObject* watched, QEvent* event) {
    auto* area = qobject_cast<QWidget*>(watched);
    // The filter is installed only on the two areas; this check guards anything else that reaches
    // it.
    const bool exportArea = area != nullptr && (area == lblExportAll_ || area == lblExportSelected_);
    // A disabled area (an empty course, the help page) takes no click.
    if (!exportArea || !area->isEnabled()) return QObject::eventFilter(watched, event);
    // The press is swallowed, so nothing else reacts to it.
    if (event->type() == QEvent::MouseButtonPress) return true;  // the click completes on release
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The release must be the left button and inside the area, in the area's own coordinates.
        // A press that is dragged off and released outside exports nothing.
        if (mouse->button() == Qt::LeftButton && area->rect().contains(mouse->position().toPoint())) {
            if (area == lblExportAll_) lblExportAll_Click();
            else lblExportSelected_Click();
            return true;
        }
    }
    // Other events on the area, including releases outside it, get the default handling.
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
