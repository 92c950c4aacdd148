#pragma once
// Keeps what the scoring dialog needs beyond its window: the session it re-scores with the state
// that outlives the window, the window itself (made again after a Cancel) and the chart window.

#include <QPointer>
#include <memory>

#include "core/Course.h"
#include "scoring/ScoringSession.h"
#include "ui/ScoringDialogOpener.h"

class QImage;
class QWidget;

namespace velmora {

class ChartWindow;
class GradebookView;
class SetSessionScoringDialog;

class ScoringDialogHost : public ScoringDialogOpener {
public:
    ScoringDialogHost(Course& course, GradebookView& view, ScoringLayout layout, QWidget* mainWindow);
    ~ScoringDialogHost() override;
    ScoringDialogHost(const ScoringDialogHost&) = delete;
    ScoringDialogHost& operator=(const ScoringDialogHost&) = delete;

    // "Set Scores" on gradebook column k: loads the session, shows the dialog (making its window
    // first when there is none), scores and shows question 1. A dialog already shown re-targets.
    void Open(int k) override;

    SetSessionScoringDialog* Dialog() const;
    ChartWindow* Chart() const { return chart_.get(); }
    ScoringSession& Session() { return session_; }

    // The chart window, made on first use; it stays until the user closes it.
    void ShowChart(const QImage& picture);

private:
    Course& course_;
    GradebookView& view_;
    ScoringLayout layout_;
    QWidget* mainWindow_;
    ScoringSession session_;
    QPointer<SetSessionScoringDialog> dialog_;
    std::unique_ptr<ChartWindow> chart_;
};

}  // namespace velmora
