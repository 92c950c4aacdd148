#include "reports/ui/FrmReportSummay.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <string>

#include "core/Limits.h"
#include "platform/Cursor.h"
#include "platform/Launcher.h"
#include "platform/qt/QtText.h"

namespace velmora {

namespace {

const QColor kBackground(255, 254, 230);  // a light cream
constexpr const char* kFontFamily = "Trebuchet MS";
constexpr double kLinkPointSize = 11.25;
constexpr double kTitlePointSize = 18;
constexpr int kTextWidth = 600;  // the width the running texts wrap at

struct ReportLink {
    const char* name;
    const char* caption;
    const char* tooltip;
    const char* page;  // relative to the course folder
};

constexpr ReportLink kLinks[3] = {
    {"LblReport1", "1. Term / Session Summary and Review:",
     "Click Once to View Term / Session Summary and Review Report", "Term_Session Summary and Review.html"},
    {"LblReport2", "2. Student Voting Data:", "Click Once to view Student Voting Data Report",
     "STUDENT VOTING DATA.html"},
    {"lblReport3", "Cumulative Student Scores,", "Click Once to view Cumulative Student Scores",
     "Reports/StudentTermReport.html"},
};

std::string FolderText() {
    return std::string(
               "You have now generated (or updated, if you have used this function before) two HTML "
               "reports containing your class polling data. These printable reports may be posted to "
               "your course web site or your campus course management system (using Adobe PDF). "
               "Contact ") +
           kSupportAddress + " for more detailed instructions. You may access these reports from your ";
}

QFont TextFont(const QFont& base) {
    QFont font = base;
    font.setFamilies({QString::fromLatin1(kFontFamily), base.family()});
    return font;
}

// A wrapped text that breaks between words and, where one word (a long folder name) is wider
// than the line, inside that word, so that none of it is cut off. The text stays as set.
class WrapAnywhereLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override {
        QTextLayout layout;
        return qCeil(LayOut(layout, width - Margins())) + Margins();
    }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        QTextLayout layout;
        const QRect room = contentsRect();
        LayOut(layout, room.width() - 2 * margin());
        layout.draw(&painter, QPointF(room.left() + margin(), room.top() + margin()));
    }

private:
    int Margins() const { return 2 * margin() + (width() - contentsRect().width()); }
    // Lays the text out in lines of the given width as a plain label lays out its own: each line
    // on a whole pixel, the font's leading below the one before (a font may give a negative
    // leading: its lines then stand closer than their letters reach). The height they take runs
    // down to the last line's descent, which a count of lines times the line spacing falls short
    // of in such a font.
    qreal LayOut(QTextLayout& layout, int lineWidth) const {
        layout.setText(text());
        layout.setFont(font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qreal leading = QFontMetricsF(font()).leading();
        qreal bottom = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, lineWidth));
            line.setPosition(QPointF(0, line.lineNumber() == 0 ? 0 : qCeil(bottom + leading)));
            bottom = line.y() + line.height();
        }
        layout.endLayout();
        return bottom;
    }
};

template <class Label = QLabel>
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool wrap) {
    QLabel* label = new Label(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextFont(parent->font()));
    if (wrap) {
        label->setWordWrap(true);
        label->setFixedWidth(kTextWidth);
    }
    return label;
}

// A link label followed on the same line by the start of its sentence (which moves a little
// while the link is emphasised).
QHBoxLayout* LinkRow(QLabel* link, QLabel* rest) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(link);
    row->addWidget(rest);
    row->addStretch(1);
    return row;
}

}  // namespace

FrmReportSummay::FrmReportSummay(const Course& course, Launcher* launcher, CursorControl* cursor,
                                 QWidget* parent)
    : QDialog(parent), course_(course), launcher_(launcher), cursor_(cursor) {
    setObjectName(QStringLiteral("FrmReportSummay"));
    setWindowTitle(QStringLiteral("Report Summary"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);

    auto* title = MakeLabel(this, "Label1", QStringLiteral("Report Summary"), false);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(kTitlePointSize);
    titleFont.setBold(true);
    title->setFont(titleFont);

    // The folder may be named longer than a line: its text wraps inside the name too.
    lblFolder_ = MakeLabel<WrapAnywhereLabel>(this, "lblFolder", FromCp1252(FolderText()), true);

    for (int i = 0; i < 3; ++i) {
        QLabel* link = MakeLabel(this, kLinks[i].name, QString::fromLatin1(kLinks[i].caption), false);
        QFont font = link->font();
        font.setPointSizeF(kLinkPointSize);
        font.setUnderline(true);
        link->setFont(font);
        link->setToolTip(QString::fromLatin1(kLinks[i].tooltip));
        link->setMouseTracking(true);
        link->installEventFilter(this);
        link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        links_[i] = link;
    }

    auto* label2 = MakeLabel(this, "Label2", QStringLiteral("Details both your cumulative and "), false);
    auto* label3 = MakeLabel(
        this, "Label3",
        QStringLiteral("individual session polling data. No individual student scores or votes are "
                       "included. For each session, we provide individual question statistics, your "
                       "question (via the screenshot taken when you began polling), and the graph with "
                       "voting results. This report is a great study and review tool for students."),
        true);
    auto* label4 =
        MakeLabel(this, "Label4", QStringLiteral("This report contains your individual students' polling "), false);
    auto* label5 = MakeLabel(
        this, "Label5",
        QStringLiteral("statistics, by session and by question. This report also links to your student's"), true);
    auto* label6 =
        MakeLabel(this, "Label6", QStringLiteral("which provides you with an easily printable overview "), false);
    auto* label7 = MakeLabel(this, "Label7",
                             QStringLiteral("of your students' entire performance with Quillora. This is a "
                                            "great resource for you, especially for struggling students."),
                             true);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("lvButtons_H1"));
    close_->setFont(TextFont(font()));
    connect(close_, &QPushButton::clicked, this, &FrmReportSummay::lvButtons_H1_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(lblFolder_);
    layout->addSpacing(12);
    layout->addLayout(LinkRow(links_[0], label2));
    layout->addWidget(label3);
    layout->addSpacing(12);
    layout->addLayout(LinkRow(links_[1], label4));
    layout->addWidget(label5);
    layout->addLayout(LinkRow(links_[2], label6));
    layout->addWidget(label7);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
    // A wrapped text takes the lines it needs at its width (the window sizes itself from them).
    for (QLabel* label : findChildren<QLabel*>())
        if (label->wordWrap()) label->setFixedHeight(label->heightForWidth(label->width()));
}

FrmReportSummay::~FrmReportSummay() = default;

void FrmReportSummay::Form_Load() {
    lblFolder_->setText(lblFolder_->text() + QStringLiteral(" '") +
                        QFile::decodeName(course_.CoursePath.c_str()) + QStringLiteral("'  Folder"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
}

QLabel* FrmReportSummay::LinkLabel(int link) const {
    return link >= 1 && link <= 3 ? links_[link - 1] : nullptr;
}

std::filesystem::path FrmReportSummay::LinkPage(int link) const {
    if (link < 1 || link > 3) return {};
    return course_.CourseFile(kLinks[link - 1].page);
}

void FrmReportSummay::OpenLink(int link) {
    ResetLinkLabels();
    // The shell's result is not looked at: a missing page or browser shows nothing here.
    if (launcher_ != nullptr) launcher_->OpenInBrowser(LinkPage(link));
}

void FrmReportSummay::LinkMouseMove(int link) {
    SetEmphasis(LinkLabel(link), true);
    if (cursor_ != nullptr) cursor_->Set(CursorShape::Hand);
}

void FrmReportSummay::ResetLinkLabels() {
    if (cursor_ != nullptr) cursor_->Set(CursorShape::Arrow);
    for (QLabel* link : links_) SetEmphasis(link, false);
}

void FrmReportSummay::SetEmphasis(QLabel* label, bool on) {
    if (label == nullptr) return;
    QFont font = label->font();
    if (font.bold() == on) return;
    font.setBold(on);
    label->setFont(font);
}

void FrmReportSummay::lvButtons_H1_Click() { accept(); }

int FrmReportSummay::LinkOf(QObject* object) const {
    for (int i = 0; i < 3; ++i)
        if (object == links_[i]) return i + 1;
    return 0;
}

void FrmReportSummay::mouseMoveEvent(QMouseEvent* event) {
    Form_MouseMove();
    QDialog::mouseMoveEvent(event);
}

bool FrmReportSummay::eventFilter(QObject* watched, QEvent* event) {
    const int link = LinkOf(watched);
    if (link != 0) {
        if (event->type() == QEvent::MouseMove) {
            LinkMouseMove(link);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) return true;  // the click completes on release
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && links_[link - 1]->rect().contains(mouse->position().toPoint()))
                OpenLink(link);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
