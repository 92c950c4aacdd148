#pragma once
// frmFilterGhostRemote ("Advanced Settings Options"): selects unregistered remotes of the list
// by remote ID, total or average. "Select" replaces the whole selection by the remotes that
// meet at least one filled-in criterion; closing the dialog otherwise changes nothing.

#include <QDialog>

#include "core/BalloonTip.h"
#include "platform/AppServices.h"
#include "registration/GhostRemotes.h"

class QLineEdit;
class QGroupBox;

namespace velmora {

class GhostRemoteFilterDialog : public QDialog {
    Q_OBJECT
public:
    // mainWindow gives the icon; parent is the window that shows the dialog.
    GhostRemoteFilterDialog(GhostRemoteList& list, AppServices& services, QWidget* mainWindow,
                            QWidget* parent = nullptr);
    ~GhostRemoteFilterDialog() override;

    QLineEdit* Box(const char* name) const;
    // The criteria as the boxes hold them.
    GhostRemoteFilter Criteria() const;

    void CmdSelect_Click();
    void lvButtons_H1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* AddBox(const char* name, const QRect& place, int (*keyFilter)(int));

    GhostRemoteList& list_;
    QGroupBox* frmHelp_ = nullptr;
    std::vector<std::pair<QLineEdit*, int (*)(int)>> boxes_;
    ClsXpToolTip helpTip_;  // last: goes before its control
};

}  // namespace velmora
