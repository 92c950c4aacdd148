#pragma once
// The main window's "Export All" and "Export Selected": both buttons and, in the normal layout,
// the transparent click areas beside them run the export commands.

#include <QObject>
#include <optional>

#include "core/Course.h"
#include "platform/AppServices.h"

class QWidget;

namespace velmora {

class ExportButtons : public QObject {
    Q_OBJECT
public:
    // Wires CmdExportAll, CmdExportSelected, lblExportAll and lblExportSelected of window;
    // fullUpload is the window's FullUpload flag.
    ExportButtons(Course& course, AppServices& services, bool& fullUpload, QWidget* window);

    void lblExportAll_Click();
    void lblExportSelected_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The export-option dialog of the general export: the option picked, nullopt on Cancel.
    std::optional<int> ChooseGeneralColumns();

    Course& course_;
    AppServices& services_;
    bool& fullUpload_;
    QWidget* window_;
    QWidget* lblExportAll_ = nullptr;
    QWidget* lblExportSelected_ = nullptr;
};

}  // namespace velmora
