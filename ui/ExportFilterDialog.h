#pragma once
// frmGeneralExportFilter: modal dialog asking which student columns go with the scores. The
// general export shows it as designed; the report command re-captions it and takes the same
// choice for the student identity of the report pages.

#include <QDialog>
#include <QString>

class QLabel;
class QGroupBox;
class QRadioButton;
class QPushButton;

namespace velmora {

class ExportFilterDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int OptionCount = 5;
    static constexpr int DefaultOption = 2;  // "Student ID only "

    explicit ExportFilterDialog(QWidget* parent = nullptr);
    ~ExportFilterDialog() override;

    // True when the user cancelled (Cancel, close box or Esc). False at each load.
    bool BlnCancel = false;

    // Index 0..4 of the selected optExport button.
    int SelectedOption() const;

    // Re-captioning before the modal show (the report command uses these).
    void SetTitle(const QString& text);
    void SetHeader(const QString& text);   // lblHdr
    void SetFooter(const QString& text);   // lblFtr
    void SetExportCaption(const QString& text);  // CmdExport

    QLabel* lblHdr() const { return lblHdr_; }
    QLabel* lblFtr() const { return lblFtr_; }
    QPushButton* CmdExport() const { return cmdExport_; }
    QPushButton* CmdStop() const { return cmdStop_; }
    QRadioButton* optExport(int index) const;

    // Button handlers (public so callers and tests can drive them directly).
    void CmdExport_Click();
    void CmdStop_Click();

    // Shows the dialog modally from its designed state; returns when a button hides it.
    int exec() override;

protected:
    void reject() override;

private:
    QLabel* lblHdr_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QRadioButton* optExport_[OptionCount] = {};
    QLabel* lblFtr_ = nullptr;
    QPushButton* cmdExport_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
};

}  // namespace velmora
