/*
 * Keeps, for one course and gradebook view, the scoring session, the scoring window and the chart
 * window. Open loads column k into the session and builds the dialog when there is none. The
 * dialog deletes itself on close, and the QPointer then reads null, so the next Open builds a new
 * one. ShowChart makes the chart window on first use and reuses it afterwards.
 */
#include "scoring/ui/ScoringDialogHost.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include "scoring/ui/ChartWindow.h"
#include "scoring/ui/SetSessionScoringDialog.h"

namespace velmora {

ScoringDialogHost::ScoringDialogHost(Course& course, GradebookView& view, ScoringLayout layout,
                                     QWidget* mainWindow)
    : course_(course), view_(view), layout_(layout), mainWindow_(mainWindow), session_(course) {}

ScoringDialogHost::~ScoringDialogHost() {
    // The window refers to the session kept here: it goes first.
    delete dialog_.data();
}

SetSessionScoringDialog* ScoringDialogHost::Dialog() const { return dialog_.data(); }

void ScoringDialogHost::Open(int k) {
    // A column the session cannot open leaves any shown dialog as it was.
    if (!session_.Open(k)) return;
    if (dialog_ == nullptr) {
        dialog_ = new SetSessionScoringDialog(course_, session_, *this, view_, layout_, mainWindow_);
        // FormLoad runs only for a new window; a dialog that is reused keeps its filled answer
        // list.
        dialog_->FormLoad();
    }
    // Every opening sets the links for its own session.
    dialog_->EnableLinks();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    session_.Score();
    session_.State.CurrentQuestion = 1;
    dialog_->UpdateQuestion();
}

void ScoringDialogHost::ShowChart(const QImage& picture) {
    // The chart window has no parent; the host owns it through the unique_ptr, so it outlives the
    // scoring window.
    if (chart_ == nullptr) chart_ = std::make_unique<ChartWindow>();
    chart_->setWindowIcon(mainWindow_ != nullptr ? mainWindow_->windowIcon() : QIcon());
    chart_->ShowPicture(picture);
}

}  // namespace velmora
