#pragma once
// FrmReportSummay: the modal window at the end of a report run. It says where the pages are and
// opens the term summary, student voting data and student term pages in the browser.

#include <QDialog>
#include <filesystem>

#include "core/Course.h"

class QLabel;
class QPushButton;

namespace velmora {

class Launcher;
class CursorControl;

class FrmReportSummay : public QDialog {
    Q_OBJECT
public:
    // launcher opens the pages; cursor (may be null) shows the hand over a link.
    FrmReportSummay(const Course& course, Launcher* launcher, CursorControl* cursor,
                    QWidget* parent = nullptr);
    ~FrmReportSummay() override;

    QLabel* lblFolder() const { return lblFolder_; }
    QLabel* LinkLabel(int link) const;  // 1..3
    QPushButton* CloseButton() const { return close_; }

    // Handlers (public so tests can drive them directly).
    void LblReport1_Click() { OpenLink(1); }
    void LblReport2_Click() { OpenLink(2); }
    void lblReport3_Click() { OpenLink(3); }
    void LinkMouseMove(int link);
    void Form_MouseMove() { ResetLinkLabels(); }
    void lvButtons_H1_Click();

    // The page a link opens, as found in the course folder.
    std::filesystem::path LinkPage(int link) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void OpenLink(int link);
    void ResetLinkLabels();
    void SetEmphasis(QLabel* label, bool on);
    int LinkOf(QObject* object) const;

    const Course& course_;
    Launcher* launcher_;
    CursorControl* cursor_;
    QLabel* lblFolder_ = nullptr;
    QLabel* links_[3] = {};
    QPushButton* close_ = nullptr;
};

}  // namespace velmora
