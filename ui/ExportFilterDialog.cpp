/*
 * Builds the export-choice dialog in code: a header, five radio buttons in a group box, a footer
 * and Export/Cancel buttons, each with an object name callers and tests can look up. Export clears
 * BlnCancel and accepts, while Cancel, Esc and the close box all pass through reject, which sets
 * it. exec puts the check back on the default option before each modal show but keeps captions set
 * through the Set methods. A caller re-captions if needed, calls exec, then reads BlnCancel and
 * SelectedOption.
 */
#include "ui/ExportFilterDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The option captions keep their trailing blanks: callers and files may compare them as shown.
constexpr const char* OptionCaptions[ExportFilterDialog::OptionCount] = {
    "Student last name, first name, student ID ",
    "Student last name, student ID ",
    "Student ID only ",
    "Student last name, student first name",
    "Remote ID Only",
};

constexpr const char* DesignedTitle = "Select export option";
constexpr const char* DesignedHeader = "What data would you like to export along with the scores?";
constexpr const char* DesignedFooter =
    "Your chosen format (above), along with your selected session scores, will then be written "
    "to a file in your course folder (Uploadfile.csv). As always, you may select to export just "
    "one session or multiple sessions.";

// Plain text shows the caption literally, with no rich-text parsing; wrapping lets the fixed-width
// labels grow in height.
QLabel* MakeLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ExportFilterDialog::ExportFilterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGeneralExportFilter"));
    setWindowTitle(QString::fromUtf8(DesignedTitle));
    setModal(true);
    // Removes the help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblHdr_ = MakeLabel("lblHdr", DesignedHeader, this);

    frame1_ = new QGroupBox(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(frame1_);
    // Buttons are named optExport_0 to optExport_4 in caption order; that index is what
    // SelectedOption returns.
    for (int i = 0; i < OptionCount; ++i) {
        optExport_[i] = new QRadioButton(QString::fromUtf8(OptionCaptions[i]), frame1_);
        optExport_[i]->setObjectName(QStringLiteral("optExport_%1").arg(i));
        frameLayout->addWidget(optExport_[i]);
    }
    // The buttons share frame1_ as parent, so Qt's auto-exclusivity keeps one checked at a time.
    optExport_[DefaultOption]->setChecked(true);

    lblFtr_ = MakeLabel("lblFtr", DesignedFooter, this);

    cmdExport_ = new QPushButton(QStringLiteral("Export"), this);
    cmdExport_->setObjectName(QStringLiteral("CmdExport"));
    cmdStop_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdStop_->setObjectName(QStringLiteral("CmdStop"));
    connect(cmdExport_, &QPushButton::clicked, this, &ExportFilterDialog::CmdExport_Click);
    connect(cmdStop_, &QPushButton::clicked, this, &ExportFilterDialog::CmdStop_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport_);
    buttons->addWidget(cmdStop_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHdr_);
    layout->addWidget(frame1_);
    layout->addWidget(lblFtr_);
    layout->addLayout(buttons);
    // The dialog is held at its size hint. With the labels fixed at 420 pixels, a longer header or
    // footer set later adds lines instead of widening the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblHdr_->setFixedWidth(420);
    lblFtr_->setFixedWidth(420);
}

ExportFilterDialog::~ExportFilterDialog() = default;

int ExportFilterDialog::SelectedOption() const {
    for (int i = 0; i < OptionCount; ++i) {
        if (optExport_[i]->isChecked()) return i;
    }
    // Reached only when no button is checked.
    return DefaultOption;
}

void ExportFilterDialog::SetTitle(const QString& text) { setWindowTitle(text); }
void ExportFilterDialog::SetHeader(const QString& text) { lblHdr_->setText(text); }
void ExportFilterDialog::SetFooter(const QString& text) { lblFtr_->setText(text); }
void ExportFilterDialog::SetExportCaption(const QString& text) { cmdExport_->setText(text); }

QRadioButton* ExportFilterDialog::optExport(int index) const {
    // An index outside 0..4 yields nullptr instead of reading past the array.
    if (index < 0 || index >= OptionCount) return nullptr;
    return optExport_[index];
}

void ExportFilterDialog::CmdExport_Click() {
    BlnCancel = false;
    QDialog::accept();
}

// Routed through reject so Cancel sets BlnCancel exactly as Esc and the close box do.
void ExportFilterDialog::CmdStop_Click() { reject(); }

int ExportFilterDialog::exec() {
    // Every use starts from the designed choice, whatever an earlier use left behind; the
    // captions stay as the caller set them.
    BlnCancel = false;
    // Checking the default unchecks whichever button an earlier use left selected.
    optExport_[DefaultOption]->setChecked(true);
    return QDialog::exec();
}

void ExportFilterDialog::reject() {
    // Cancel, the close box and Esc all end up here: each is a cancelled export.
    BlnCancel = true;
    QDialog::reject();
}

}  // namespace velmora
