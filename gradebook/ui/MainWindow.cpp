/*
 * Builds and runs the gradebook's main window: a grid of 6 student rows by 4 session columns, with
 * scroll bars, command buttons, a help overlay and, in some layouts, a painted background.
 * BuildControls places each widget at the spot the layout plan gives for its name and index, and
 * records it in controls_ with its upper-cased base name and kind. ApplyColours,
 * DisableForEmptyCourse and the help-mode passes act on that list by name. FormLoad runs the
 * numbered start-up steps that read the course into course_, and UpdateTable then draws one page
 * from pageNo_ and the student scroll bar's value. Mouse events on the labels reach eventFilter,
 * which drives the hover underline and hands clicks on session headers and names to GridCommands.
 */
#include "gradebook/ui/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <string>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Files.h"
#include "core/Gradebook.h"
#include "core/Limits.h"
#include "core/Numbers.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/SessionImages.h"
#include "core/Startup.h"
#include "core/Text.h"
#include "gradebook/ui/CaptionFit.h"
#include "gradebook/ui/ExportButtons.h"
#include "gradebook/ui/GridCommands.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Quit.h"
#include "platform/SingleInstance.h"
#include "platform/qt/QtText.h"
#include "ui/ContinuedCaption.h"
#include "ui/ProgramArtwork.h"
#include "ui/ScoringDialogOpener.h"
#include "ui/WindowHelpers.h"

namespace velmora {

namespace {

// ApplyColours gives kAverageColour to every average label and kFormColour to the other labels and
// buttons; BackgroundPicture paints with the same colours, so the grid labels blend into the cells
// drawn under them.
const QColor kFormColour(238, 240, 236);
const QColor kAverageColour(255, 254, 166);
const QColor kGridLineColour(196, 202, 192);
const QColor kCellColour(251, 252, 250);
const QColor kHeaderColour(226, 231, 222);
const QColor kRegisteredColour(0, 0, 255);
const QColor kUnregisteredColour(255, 0, 0);

// lblSession_ holds 4 × 7 = 28 labels: column c (1..4) has its header at index (c-1)*7 and its row
// r at (c-1)*7+r. For example, column 2, row 3 is index 10.
constexpr int kPageColumns = 4;
constexpr int kPageRows = 6;
// This count is the size of kTexts below; caption 0 is the only one built at run time.
constexpr int kHelpCaptionCount = 19;
// Captions 13 and 14 are the two halves of one sentence ("Before using this " / "feature you
// will need ..."): the second goes on from the end of the first.
constexpr int kSentenceStartCaption = 13;
// Caption 14 is made as a ContinuedCaption whose first line is indented by the measured width of
// caption 13.
constexpr int kSentenceEndCaption = 14;

// The help overlay's captions; the first names the roster file as the layout does.
std::string HelpCaption(int index, const char* rosterFileWords) {
    // Callers pass an index from 0 to kHelpCaptionCount-1; kTexts is indexed without a range
    // check.
    static constexpr std::array<const char*, kHelpCaptionCount> kTexts{
        "",  // built below
        "There are a variety of tools available from the Velmora scores window:",
        "1. You may edit a student ",
        "(by clicking on the individual student name/ID)",
        "2. Edit a session ",
        "(by clicking on the session date)",
        "3. Set session scores",
        "(by clicking on the \"Set Scores\" button)",
        "The options underneath the scoring window also allow you to:",
        "1.Export your polling data:",
        "Student grade data can be exported in several formats.",
        "To set your export format, go back into Settings/Preferences via Quillora. ",
        "2.Update your Velmora roster by synchronizing web registrations:",
        "Before using this ",
        "feature you will need to confirm that your class roster is in your course folder and "
        "that you are connected to the Internet",
        "3. HTML reports:",
        "Run HTML Reports that create summary information for your course.",
        "These are easily printable, readable, and can also be posted to a course web site or CMS. ",
        "For more details, consult the User Guide.",
    };
    // Every index but 0 returns fixed text; index 0 puts the plan's roster-file words into the
    // welcome sentence.
    if (index != 0) return kTexts[static_cast<std::size_t>(index)];
    return std::string(
               "Welcome to Velmora! A list of your class participants will display in the "
               "left-most column, and a list of lectures will display in the top row. Registered "
               "student IDs or last names will appear as they appear in your ") +
           rosterFileWords +
           ", and each Lecture (by default) is labeled with the date of the session. If some of "
           "your students have not yet registered, their recorded votes will be stored with "
           "their Quillora remote serial ID. Once registered, they will appear with the "
           "Student's ID. ";
}

// The fields map one-to-one, so a layout rectangle keeps its position and size in widget
// coordinates.
QRect ToQRect(const LayoutRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The normal layout's background picture: the light grid with its yellow total column, the
// logo and the course-system box, and a marker under each command click area.
class BackgroundPicture : public QWidget {
public:
    // The layout is kept rather than the plan, and the plan is fetched again on each paint.
    BackgroundPicture(MainLayout layout, QWidget* parent) : QWidget(parent), layout_(layout) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const MainLayoutPlan& plan = LayoutPlan(layout_);
        const GridGeometry& g = plan.grid;
        QPainter p(this);
        p.fillRect(rect(), kFormColour);

        // Cells.
        for (int row = 0; row <= kPageRows; ++row) {
            const int top = g.RowTop(row);
            // The height is the difference of two successive row tops, so rows need not all be the
            // same height.
            const int height = g.RowTop(row + 1) - top;
            p.fillRect(QRect(g.left, top, g.nameWidth, height), row == 0 ? kHeaderColour : kCellColour);
            p.fillRect(QRect(g.TotalLeft(), top, g.totalWidth, height), kAverageColour);
            for (int c = 1; c <= kPageColumns; ++c)
                p.fillRect(QRect(g.SessionLeft(c), top, g.sessionWidth, height),
                           row == 0 ? kHeaderColour : kCellColour);
        }
        // Lines: 8 horizontal, 7 vertical.
        p.setPen(QPen(kGridLineColour, 1));
        // Row tops 0..7 give 8 lines; the eighth is the grid's bottom edge.
        for (int row = 0; row <= kPageRows + 1; ++row) p.drawLine(g.left, g.RowTop(row), g.Right(), g.RowTop(row));
        const std::array<int, 7> xs{g.left, g.TotalLeft(), g.SessionLeft(1), g.SessionLeft(2),
                                    g.SessionLeft(3), g.SessionLeft(4), g.Right()};
        // There are seven vertical lines: the grid's left edge, the total column, the four session
        // columns and the right edge, each from top to bottom.
        for (int x : xs) p.drawLine(x, g.top, x, g.Bottom());

        // Logo and course-system box.
        const QRect logo = ToQRect(plan.logo);
        // The logo pixmap is asked for at the logo area's own size and drawn at its top-left
        // corner.
        p.drawPixmap(logo.topLeft(), ProgramLogo(logo.size()));
        const QRect box = ToQRect(plan.courseSystemBox);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(QPen(kGridLineColour.darker(130), 1));
        p.drawRoundedRect(box, 6, 6);
        // The box's own heading, left of the caption label.
        const QRect heading(box.left() + 8, box.top(), PlaceOf(layout_, "lblCMS").x - box.left() - 12, box.height());
        const QString headingText = QStringLiteral("Course system");
        QFont small = font();
        // The font starts at 85% of the window font and shrinks in 5% steps until the heading
        // fits. If no tried size fits, the last one tried is kept.
        for (double share = 0.85; share > 0.6; share -= 0.05) {
            small.setPointSizeF(font().pointSizeF() * share);
            if (QFontMetrics(small, this).horizontalAdvance(headingText) <= heading.width()) break;
        }
        p.setFont(small);
        p.setPen(QColor(90, 96, 88));
        p.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, headingText);

        // A small arrow where each transparent command label lies.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 120, 160));
        // These five names are the transparent click-area labels made in BuildControls, so each
        // arrow sits at the centre of one of them.
        for (const char* name : {"lblExportAll", "lblExportSelected", "lblSessionSummaryReport",
                                 "lblSyncWebRegn", "lblExit"}) {
            const QRect area = ToQRect(PlaceOf(layout_, name));
            const QPointF c = QRectF(area).center();
            // This is a right-pointing triangle 11 px wide and 14 px tall, centred on the area.
            const QPointF arrow[3] = {{c.x() - 5, c.y() - 7}, {c.x() + 6, c.y()}, {c.x() - 5, c.y() + 7}};
            p.drawPolygon(arrow, 3);
        }
    }

private:
    MainLayout layout_;
};

}  // namespace

// BuildControls must run before GridCommands is made, because it creates hscrlSession_, which
// GridCommands is given. The "Set Scores" lambdas read gridCommands_ only when clicked, after this
// constructor has finished.
MainWindow::MainWindow(Course& course, AppServices& services, MainWindowCommands commands,
                       MainLayout layout, QWidget* parent)
    : QWidget(parent),
      course_(course),
      services_(services),
      commands_(std::move(commands)),
      layout_(layout),
      plan_(LayoutPlan(layout)) {
    // The object name depends on the layout, so the two layouts keep distinct window names.
    setObjectName(layout == MainLayout::HighDpi ? QStringLiteral("FrmS_120DPI") : QStringLiteral("frmSubject"));
    setWindowTitle(QString::fromLatin1(kProgramName));
    setWindowIcon(ProgramIcon());
    // The window is fixed at the plan's size, because every control's position is absolute.
    setFixedSize(plan_.width, plan_.height);
    // Tracking lets mouseMoveEvent see moves with no button held, so FormMouseMove can clear hover
    // effects when the pointer leaves a label.
    setMouseTracking(true);
    BuildControls();
    std::unique_ptr<ScoringDialogOpener> scoring;
    // The scoring opener is optional. Without it GridCommands gets a null opener, and "Set Scores"
    // then does nothing.
    if (commands_.scoring)
        scoring = commands_.scoring(course_, *this, layout_ == MainLayout::HighDpi, this);
    // GridCommands takes ownership of the scoring opener.
    gridCommands_ =
        std::make_unique<GridCommands>(course_, *this, layout_, this, hscrlSession_, std::move(scoring));
}

MainWindow::~MainWindow() = default;

// The high-DPI layout is chosen from the screen's pixel size and density alone.
MainLayout MainWindow::ChooseLayout(const ScreenMetrics& m) {
    return IsHighDpiScreen(m.widthPixels, m.heightPixels, m.pixelsPerInch) ? MainLayout::HighDpi
                                                                           : MainLayout::Normal;
}

// ---------------------------------------------------------------------------------------------
// Controls

void MainWindow::Register(QWidget* widget, const char* name, int index, ControlKind kind) {
    // The object name carries the index. controls_ keeps only the upper-cased base name, so all 28
    // session labels share "LBLSESSION" and name-based passes treat them as one group.
    widget->setObjectName(ControlName(name, index));
    controls_.push_back(Control{widget, UpperCase(name), kind});
}

// Plain text keeps captions read from course files from being taken as rich text.
QLabel* MainWindow::AddLabel(const char* name, int index, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(ToQRect(PlaceOf(layout_, name, index)));
    Register(label, name, index, ControlKind::Label);
    return label;
}

// Tab focus only: a button does not take focus when it is clicked.
QPushButton* MainWindow::AddButton(const char* name, int index, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(ToQRect(PlaceOf(layout_, name, index)));
    button->setFocusPolicy(Qt::TabFocus);
    Register(button, name, index, ControlKind::StyledButton);
    return button;
}

void MainWindow::BuildControls() {
    // The background widget covers the window. Its event filter routes mouse moves over it to
    // FormMouseMove, which the window's own mouseMoveEvent would not otherwise receive there.
    if (plan_.backgroundPicture) {
        image1_ = new BackgroundPicture(layout_, this);
        image1_->setGeometry(ToQRect(PlaceOf(layout_, "Image1")));
        image1_->setMouseTracking(true);
        image1_->installEventFilter(this);
        Register(image1_, "Image1", -1, ControlKind::Image);
    }

    // Cell frames are drawn only when the layout plan asks for them.
    const auto frameIfNeeded = [this](QLabel* label) {
        if (plan_.framedCells) label->setFrameShape(QFrame::Box);
    };

    AddLabel("Label1", -1, QStringLiteral("Course:"));
    lblSubject_ = AddLabel("lblSubject", -1);
    QFont titleFont = lblSubject_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    // The enlarged bold font and the plan's line count are handed to MarkFittedCaption; SetCaption
    // later runs FitCaption on this label.
    MarkFittedCaption(*lblSubject_, titleFont, plan_.courseTitleLines);
    lblCMS_ = AddLabel("lblCMS", -1);
    lblCMS_->setAlignment(Qt::AlignCenter);
    frameIfNeeded(lblCMS_);
    MarkFittedCaption(*lblCMS_, lblCMS_->font(), 1);

    // The grid.
    QFont headerFont = font();
    headerFont.setBold(true);
    auto* total = AddLabel("Label2", -1, QStringLiteral("Total"));
    total->setAlignment(Qt::AlignCenter);
    total->setFont(headerFont);
    // Every seventh label (0, 7, 14, 21) is a column header, and only headers get the bold fitted
    // caption. Event filters send their moves and clicks to eventFilter.
    for (int i = 0; i < 28; ++i) {
        QLabel* label = AddLabel("lblSession", i);
        label->setAlignment(Qt::AlignCenter);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        if (i % 7 == 0) MarkFittedCaption(*label, headerFont, plan_.sessionHeaderLines);
        frameIfNeeded(label);
        lblSession_[i] = label;
    }
    // Each of the 4 columns gets a tick box and a "Set Scores" button. Index i, from 0 to 3, is
    // captured by value so each handler knows its column.
    for (int i = 0; i < kPageColumns; ++i) {
        auto* box = new QCheckBox(this);
        box->setGeometry(ToQRect(PlaceOf(layout_, "chkExport", i)));
        Register(box, "chkExport", i, ControlKind::CheckBox);
        // Toggles made by UpdateTable's own setChecked are ignored in ChkExportClick while
        // tableUpdating_ is set.
        connect(box, &QCheckBox::toggled, this, [this, i](bool ticked) { ChkExportClick(i, ticked); });
        chkExport_[i] = box;
        cmdEdit_[i] = AddButton("cmdEdit", i, QStringLiteral("Set Scores"));
        connect(cmdEdit_[i], &QPushButton::clicked, this, [this, i] { gridCommands_->CmdEditClick(i); });
    }
    // Rows 0..6 get name and average labels, but only rows 1..6 get a total label; ClearTable and
    // UpdateTable touch lblTotal_ only for rows 1..6.
    for (int r = 0; r <= kPageRows; ++r) {
        QLabel* name = AddLabel("lblStudentName", r);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setMouseTracking(true);
        name->installEventFilter(this);
        // Row 0 is the header row.
        if (r > 0) frameIfNeeded(name);  // the header row's name cell stays blank and unframed
        lblStudentName_[r] = name;
        if (r > 0) {
            lblTotal_[r] = AddLabel("lblTotal", r);
            lblTotal_[r]->setAlignment(Qt::AlignCenter);
            lblTotal_[r]->setFont(headerFont);
        }
        lblAverage_[r] = AddLabel("lblAverage", r);
        lblAverage_[r]->setAlignment(Qt::AlignCenter);
    }

    cmbDisplayName_ = new QComboBox(this);
    cmbDisplayName_->setGeometry(ToQRect(PlaceOf(layout_, "cmbDisplayName")));
    Register(cmbDisplayName_, "cmbDisplayName", -1, ControlKind::ComboBox);
    // Any index change re-sorts and redraws. FormLoad blocks this signal while it fills the list.
    connect(cmbDisplayName_, &QComboBox::currentIndexChanged, this, [this](int) { CmbDisplayNameClick(); });

    hscrlSession_ = new QScrollBar(Qt::Horizontal, this);
    hscrlSession_->setGeometry(ToQRect(PlaceOf(layout_, "hscrlSession")));
    // The range stays 0..0 until FormLoad knows the session count. A page step of 4 makes a page
    // click move one whole page of columns.
    hscrlSession_->setRange(0, 0);
    hscrlSession_->setPageStep(kPageColumns);
    Register(hscrlSession_, "hscrlSession", -1, ControlKind::ScrollBar);
    connect(hscrlSession_, &QScrollBar::valueChanged, this, [this](int v) { HscrlSessionValueChanged(v); });

    vscrlStudent_ = new QScrollBar(Qt::Vertical, this);
    vscrlStudent_->setGeometry(ToQRect(PlaceOf(layout_, "vscrlStudent")));
    vscrlStudent_->setRange(0, 0);
    Register(vscrlStudent_, "vscrlStudent", -1, ControlKind::ScrollBar);
    // The value is the number of students scrolled past, and any change redraws the grid.
    connect(vscrlStudent_, &QScrollBar::valueChanged, this, [this](int) { UpdateTable(); });

    // Commands. The exports, reports, web sync and the review of unregistered remotes are
    // placed here and answer once their commands are built.
    AddButton("CmdExportAll", -1, QStringLiteral("Export All Session(s) as csv (Excel) file"));
    AddButton("CmdExportSelected", -1, QStringLiteral("Export Selected Session(s) as csv (Excel) file"));
    AddButton("CmdSessionSummaryReport", -1, QStringLiteral("Run / Update HTML Reports"));
    AddButton("CmdSyncWebRegn", -1, QStringLiteral("Synchronize Student Web Registrations"));
    QPushButton* viewAll = AddButton("CmdViewAll", -1, QString());
    viewAll->setIcon(SpectaclesIcon());
    viewAll->setIconSize(QSize(32, 20));
    connect(viewAll, &QPushButton::clicked, this, [this] {
        // The review command is optional; without it the button does nothing.
        if (commands_.reviewUnregistered) commands_.reviewUnregistered(course_, services_, this);
    });
    cmdHelp_ = AddButton("cmdHelp", -1, QStringLiteral("?"));
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { CmdHelpClick(); });
    QPushButton* exitApp = AddButton("CmdExitApp", -1, QStringLiteral("Exit"));
    // "Exit", the close button and the lblExit area all end through EndProgram.
    connect(exitApp, &QPushButton::clicked, this, [this] { EndProgram(); });

    cmdExit_ = new QToolButton(this);
    cmdExit_->setGeometry(ToQRect(PlaceOf(layout_, "cmdExit")));
    cmdExit_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cmdExit_->setAutoRaise(true);
    Register(cmdExit_, "cmdExit", -1, ControlKind::PlainButton);
    connect(cmdExit_, &QToolButton::clicked, this, [this] { EndProgram(); });

    // Only lblExit is filtered here; eventFilter ends the program on a click there.
    for (const char* name : {"lblExportAll", "lblExportSelected", "lblSessionSummaryReport", "lblSyncWebRegn", "lblExit"}) {
        QLabel* area = AddLabel(name, -1);
        area->setVisible(plan_.clickAreasVisible);
        if (std::string_view(name) == "lblExit") {
            lblExit_ = area;
            area->installEventFilter(this);
        }
    }
    // "Run / Update HTML Reports" and "Synchronize Student Web Registrations", each with its
    // click area.
    if (commands_.reports) commands_.reports(course_, services_, this);
    // The button and label are looked up by object name. This relies on Register giving index -1
    // controls their plain name.
    if (commands_.webSync)
        commands_.webSync(course_, services_, this, findChild<QPushButton*>(QStringLiteral("CmdSyncWebRegn")),
                          findChild<QLabel*>(QStringLiteral("lblSyncWebRegn")));
    // The export handler is not kept in a member; it is built with this window as its last
    // argument.
    new ExportButtons(course_, services_, FullUpload, this);  // "Export All", "Export Selected"

    // The help overlay, above everything else.
    picHelp_ = new QFrame(this);
    picHelp_->setGeometry(ToQRect(PlaceOf(layout_, "PicHelp")));
    picHelp_->setFrameShape(QFrame::Box);
    picHelp_->setAutoFillBackground(true);
    Register(picHelp_, "PicHelp", -1, ControlKind::Picture);
    std::vector<QLabel*> captions;
    for (int i = 0; i < kHelpCaptionCount; ++i) {
        const QString text = QString::fromStdString(HelpCaption(i, plan_.rosterFileWords));
        // Only caption 14 is a ContinuedCaption, because it carries on the sentence that caption
        // 13 starts.
        QLabel* caption = i == kSentenceEndCaption ? new ContinuedCaption(text, picHelp_) : new QLabel(text, picHelp_);
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        Register(caption, "LblHelpCaption", i, ControlKind::Label);
        captions.push_back(caption);
    }
    // The welcome text across the top, then the window's tools on the left and the commands
    // below the grid on the right; the text gets smaller until it fits the overlay.
    const int margin = 12;
    const int gap = 18;
    const int fullWidth = picHelp_->width() - 2 * margin;
    const int columnWidth = (fullWidth - gap) / 2;
    // Each pass lays out all captions at one font scale, from 90% down in 5% steps. It stops at
    // the first scale whose taller column fits, or keeps the last one tried.
    for (double scale = 0.9; scale > 0.6; scale -= 0.05) {
        QFont helpFont = font();
        helpFont.setPointSizeF(helpFont.pointSizeF() * scale);
        QFont helpHeading = helpFont;
        helpHeading.setBold(true);
        int columnY[2] = {0, 0};
        for (int i = 0; i < kHelpCaptionCount; ++i) {
            QLabel* caption = captions[static_cast<std::size_t>(i)];
            // These indexes are the column titles and numbered items, set in bold.
            const bool heading = i == 1 || i == 2 || i == 4 || i == 6 || i == 8 || i == 9 || i == 12 || i == 15;
            caption->setFont(heading ? helpHeading : helpFont);
            if (i == 0) {
                const int h = caption->heightForWidth(fullWidth);
                caption->setGeometry(margin, margin, fullWidth, h);
                // Both columns start 8 px below the welcome text.
                columnY[0] = columnY[1] = margin + h + 8;
                continue;
            }
            const int column = i < 8 ? 0 : 1;
            // Captions 1 and 8 open their columns, so they get no extra gap.
            if (heading && i != 1 && i != 8) columnY[column] += 5;  // a gap above a numbered item
            // Caption 13 does not advance columnY. Caption 14 is therefore placed on the same
            // line, with its first line indented by caption 13's measured width.
            if (i == kSentenceStartCaption) {
                // One line as wide as its text; the next caption starts on the same line.
                const QFontMetrics fm(caption->font(), caption);
                caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                caption->setGeometry(margin + column * (columnWidth + gap), columnY[column],
                                     fm.horizontalAdvance(caption->text()) + 1, fm.height());
                static_cast<ContinuedCaption*>(captions[kSentenceEndCaption])
                    ->SetFirstLineIndent(fm.horizontalAdvance(caption->text()));
                continue;
            }
            const int h = caption->heightForWidth(columnWidth);
            caption->setGeometry(margin + column * (columnWidth + gap), columnY[column], columnWidth, h);
            columnY[column] += h + 2;
        }
        // The layout fits when the taller column ends within half a margin (6 px) of the overlay's
        // bottom.
        if (std::max(columnY[0], columnY[1]) <= picHelp_->height() - margin / 2) break;
    }
    picHelp_->hide();
    // The overlay is raised once here and again on each show, so it stays above controls created
    // before it.
    picHelp_->raise();
}

// The window background and each listed control get the form colour, except average labels, which
// get the yellow total colour.
void MainWindow::ApplyColours() {
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, kFormColour);
    setPalette(own);
    for (const Control& c : controls_) {
        // Scroll bars and the background picture keep their own palettes.
        if (c.kind == ControlKind::ScrollBar || c.kind == ControlKind::Image) continue;
        const QColor colour = c.upperName == "LBLAVERAGE" ? kAverageColour : kFormColour;
        QPalette pal = c.widget->palette();
        pal.setColor(QPalette::Window, colour);
        pal.setColor(QPalette::Button, colour);
        c.widget->setPalette(pal);
        // Only average labels fill their background, so their yellow shows. Other labels stay
        // transparent over the painted grid.
        if (c.upperName == "LBLAVERAGE") c.widget->setAutoFillBackground(true);
    }
}

// Captions are held as CP1252 bytes. They are decoded first, and FitCaption then sizes the text to
// the label.
void MainWindow::SetCaption(QLabel* label, const std::string& bytes) {
    label->setText(FromCp1252(bytes));
    FitCaption(*label);
}

// An injected message service wins over the course's own; either may be null, and callers check
// for that.
MessageBoxes* MainWindow::Messages() const {
    return services_.messages != nullptr ? services_.messages : course_.Messages;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void MainWindow::FormLoad() {
    // The window becomes the course's view only if none is set yet.
    if (course_.View == nullptr) course_.View = this;

    // 1. Only one running instance.
    if (plan_.checkSingleInstance && services_.instance != nullptr) {
        switch (services_.instance->TryAcquire()) {
            case InstanceLock::Acquired:
                break;
            case InstanceLock::HeldByAnother:
                if (MessageBoxes* messages = Messages())
                    messages->Show("Velmora already running", kProgramName, MsgButtons::Ok,
                                   MsgIcon::Information);
                // Another instance holds the lock, so start-up stops here with nothing loaded.
                EndProgram();
                return;
            case InstanceLock::Unavailable:
                // Not another instance: say what it is and go on without the check.
                if (MessageBoxes* messages = Messages())
                    messages->Show("Velmora cannot tell whether it is already running: " +
                                       services_.instance->UnavailableReason() +
                                       ". It goes on without that check.",
                                   kProgramName, MsgButtons::Ok, MsgIcon::Exclamation);
                break;
        }
    }

    // 2. Course folders (after a chooser start the chooser has made them).
    if (plan_.alwaysEnsureFolders || !FileExists(course_.ProgramFolder / "Classes" / "Options.csv")) {
        EnsureFolder(course_.CourseFile("Images"));
        EnsureFolder(course_.CourseFile("SessionData"));
        EnsureFolder(course_.CourseFile("Reports"));
    }
    // Temporary files of a rewrite cut short (the program killed mid-write) go now.
    RemoveLeftoverTempFiles(course_);

    ApplyColours();  // 3
    pageNo_ = 0;     // 4
    ReadConfigFile(course_);     // 5
    MoveSessionImages(course_);  // 6

    // 7. Version stamp: recorded when it changed; Config.csv is rewritten only when it exists.
    const std::string major = std::to_string(kVersionMajor);
    const std::string minor = std::to_string(kVersionMinor);
    const std::string revision = std::to_string(kVersionRevision);
    if (GetConfigValue(course_, "velmora.exe.major", "0") != major ||
        GetConfigValue(course_, "velmora.exe.minor", "0") != minor ||
        GetConfigValue(course_, "velmora.exe.rev", "0") != revision) {
        SetConfigValue(course_, "velmora.exe.major", major);
        SetConfigValue(course_, "velmora.exe.minor", minor);
        SetConfigValue(course_, "velmora.exe.rev", revision);
        if (FileExists(course_.CourseFile("SessionData/Config.csv"))) WriteConfigFile(course_);
    }

    // 8-9. Course name and registrations.
    LoadCourseName(course_);
    // The title joins the program name and the course name with a hyphen; SetCourseTitle later
    // replaces the caption on lblSubject_.
    setWindowTitle(FromCp1252(std::string(kProgramName) + "-" + course_.CourseName));
    SetCaption(lblSubject_, course_.CourseName);
    LoadRemoteIDFile(course_, course_.CourseFile("SessionData/RemoteID.csv"));

    // 10. Display mode; selecting "Student ID" sorts and redraws the (still empty) grid.
    {
        // Signals are blocked so that clearing and filling do not sort or redraw. Leaving the
        // index at -1 guarantees that the unblocked change to 1 fires once and so sorts and
        // redraws.
        const QSignalBlocker quiet(cmbDisplayName_);
        cmbDisplayName_->clear();
        cmbDisplayName_->addItem(QStringLiteral("Last Name"));
        cmbDisplayName_->addItem(QStringLiteral("Student ID"));
        cmbDisplayName_->setCurrentIndex(-1);
    }
    cmbDisplayName_->setCurrentIndex(1);

    // 11. Course system and its roster.
    lblCMS_->clear();
    // Pending events, such as the repaint of the cleared caption, run before the course system is
    // selected.
    QCoreApplication::processEvents();
    // With no "CMS" entry in the config, "General" is used.
    SelectCourseSystem(course_, Trim(GetConfigValue(course_, "CMS", "General")));
    SetCaption(lblCMS_, course_.CmsCaption);
    lblCMS_->setProperty("Tag", FromCp1252(course_.CmsTag));
    QCoreApplication::processEvents();

    // 12-13. The gradebook.
    ClearTable();
    LoadSessionData(course_);

    // 14. No session ticked for "Export Selected".
    for (int k = 0; k <= std::min(course_.SessionCount, kMaxSessions); ++k) course_.SessionExportFlags[k] = 0;
    tableUpdating_ = false;

    // 15. Session scroll bar.
    if (course_.SessionCount > kPageColumns) {
        hscrlSession_->setEnabled(true);
        hscrlSession_->setMaximum(course_.SessionCount - kPageColumns);
    } else {
        hscrlSession_->setEnabled(false);
    }
    hscrlSession_->setValue(pageNo_);

    // 16.
    if (course_.Progress != nullptr) course_.Progress->Unload();
    SetCourseTitle();

    // 17.
    if (course_.SessionCount < 1) DisableForEmptyCourse();

    // 18.
    SizeBackgroundPicture();
}

// A non-blank COURSENAME in the config wins over the folder name, and the plan may cut it to a
// fixed length. Either way, the folder name is stored in the course.
void MainWindow::SetCourseTitle() {
    const std::string folder = FolderName(course_.CoursePath);
    const std::string title = GetConfigValue(course_, "COURSENAME", "");
    const std::string& shown = Trim(title).empty() ? folder : title;
    SetCaption(lblSubject_, plan_.courseTitleLength > 0
                                ? LeftText(shown, static_cast<std::size_t>(plan_.courseTitleLength))
                                : shown);
    course_.CourseFolderName = folder;
}

// Styled buttons, labels and plain buttons are disabled except Exit, the close button and the
// course and course-system labels. Tick boxes, the combo box, scroll bars and pictures are left as
// they are.
void MainWindow::DisableForEmptyCourse() {
    for (const Control& c : controls_) {
        const std::string& n = c.upperName;
        switch (c.kind) {
            case ControlKind::StyledButton:
                if (n != "CMDEXITAPP") c.widget->setEnabled(false);
                break;
            case ControlKind::Label:
                if (n != "LBLCMS" && n != "LBLSUBJECT") c.widget->setEnabled(false);
                break;
            case ControlKind::PlainButton:
                if (n != "CMDEXIT") c.widget->setEnabled(false);
                break;
            default:
                break;
        }
    }
}

void MainWindow::SizeBackgroundPicture() {
    // The picture fills the window's client area (the frame and caption that the window's
    // outer size includes are not part of it here).
    if (image1_ != nullptr) {
        // The picture covers the whole client area and is sent behind every other control.
        image1_->setGeometry(0, 0, width(), height());
        image1_->lower();
    }
}

void MainWindow::EndProgram() {
    // Ending the program is delegated; without a quit service nothing happens.
    if (services_.quit != nullptr) services_.quit->Quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is accepted first, and the quit service then decides how the program ends.
    event->accept();
    EndProgram();
}

// ---------------------------------------------------------------------------------------------
// The grid

void MainWindow::ClearTable() {
    // Only data rows 1..6 are cleared; row 0's name and average labels keep their text.
    for (int r = 1; r <= kPageRows; ++r) {
        lblStudentName_[r]->clear();
        lblTotal_[r]->clear();
        lblAverage_[r]->clear();
    }
    for (QLabel* label : lblSession_) label->clear();
    for (int c = 0; c < kPageColumns; ++c) {
        cmdEdit_[c]->setEnabled(false);
        chkExport_[c]->setEnabled(false);
    }
}

// Draws one page: columns for sessions pageNo_+1..pageNo_+4 and rows for students value+1..value+6
// of the student scroll bar.
void MainWindow::UpdateTable() {
    tableUpdating_ = true;
    // The guard clears tableUpdating_ on every return path, including the early return below.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{tableUpdating_};

    const int sessions = course_.SessionCount;
    {
        // The bar's range never goes below 0, and its position follows the page shown.
        const QSignalBlocker quiet(hscrlSession_);
        // Signals are blocked so that setting the value does not re-enter
        // HscrlSessionValueChanged. The maximum never drops below 0; for example, 3 sessions give
        // a maximum of 0.
        hscrlSession_->setMaximum(std::max(0, sessions - kPageColumns));
        hscrlSession_->setValue(pageNo_);
    }
    // This can only disable the bar; enabling it is done in FormLoad.
    if (sessions < kPageColumns + 1) hscrlSession_->setEnabled(false);
    if (sessions < 1 && course_.StudentCount < 1) return;

    const int mode = DisplayMode();
    for (int r = 1; r <= kPageRows; ++r) {
        // Page row r shows gradebook student g. For example, a scroll value of 5 puts student 6 on
        // row 1.
        const int g = vscrlStudent_->value() + r;
        const bool blankRow = g > course_.StudentCount;
        // Rows past the last student are skipped, except row 1. Row 1 is always drawn so that
        // headers, tick boxes and buttons are filled even when there are no students.
        if ((blankRow && r > 1) || g > kMaxStudents) continue;
        const StudentRec& student = course_.Students[static_cast<std::size_t>(g)];

        for (int c = 1; c <= kPageColumns; ++c) {
            // Column c shows session k. For example, page 4, column 3 is session 7.
            const int k = pageNo_ + c;
            QLabel* header = lblSession_[(c - 1) * 7];
            QLabel* cell = lblSession_[(c - 1) * 7 + r];
            // A column past the last session is blanked, and its tick box and button are disabled.
            if (k > sessions || k > kMaxSessions) {
                header->setText(QStringLiteral(" "));
                header->setEnabled(false);
                cell->setText(QStringLiteral(" "));
                chkExport_[c - 1]->setEnabled(false);
                cmdEdit_[c - 1]->setEnabled(false);
                continue;
            }
            const std::string label = GetSessionLabel(course_, k);
            // The plan may trim the session label and cut it to a fixed length.
            SetCaption(header, plan_.sessionHeaderLength > 0
                                   ? LeftText(Trim(label), static_cast<std::size_t>(plan_.sessionHeaderLength))
                                   : label);
            cmdEdit_[c - 1]->setEnabled(true);
            chkExport_[c - 1]->setEnabled(true);
            // Setting the tick here fires toggled, which ChkExportClick ignores because
            // tableUpdating_ is set.
            chkExport_[c - 1]->setChecked(course_.SessionExportFlags[static_cast<std::size_t>(k)] != 0);
            // "Ab" marks an absent student; a present student's score for session k is shown
            // instead.
            if (blankRow) cell->setText(QStringLiteral(" "));
            else if (student.Present[static_cast<std::size_t>(k)])
                cell->setText(QString::fromStdString(PlainNumber(student.Score[static_cast<std::size_t>(k)])));
            else cell->setText(QStringLiteral("Ab"));
        }

        if (blankRow) {
            lblTotal_[r]->setText(QStringLiteral(" "));
            lblStudentName_[r]->clear();
        } else {
            // Score[0] holds the student's total over all sessions.
            lblTotal_[r]->setText(QString::fromStdString(PlainNumber(student.Score[0])));
        }

        // The blank is put first and the name appended to it: GCC 12 warns falsely
        // (-Wrestrict) on the copy inlined from " " + std::string.
        std::string name;
        // Mode 0 ("Last Name") looks the student up in the roster. A blank last name falls back to
        // the trimmed ID with no leading blank. Otherwise a blank and the first 14 characters are
        // shown, as in mode 1 with the ID.
        if (mode == 0) {
            const RosterRec entry = GetRosterStudent(course_, student.StudentID);
            const std::string last = Trim(entry.LastName);
            if (last.empty()) name = Trim(student.StudentID);
            else name.append(1, ' ').append(LeftText(last, 14));
        } else {
            name.append(1, ' ').append(LeftText(Trim(student.StudentID), 14));
        }
        SetCaption(lblStudentName_[r], name);

        // A student counts as unregistered when the ID starts with '#' or the remote ID matches
        // "unregistered"; such names are drawn red, others blue.
        const bool unregistered = (!student.StudentID.empty() && student.StudentID[0] == '#') ||
                                  IsSameText(student.RemoteID, "unregistered");
        QPalette pal = lblStudentName_[r]->palette();
        pal.setColor(QPalette::WindowText, unregistered ? kUnregisteredColour : kRegisteredColour);
        lblStudentName_[r]->setPalette(pal);

        if (sessions < 1) {
            lblAverage_[r]->setText(QStringLiteral("Average: 0"));
        } else {
            // The average is the total divided by the number of sessions, rounded half-even to two
            // decimals.
            const double average = RoundHalfEven(student.Score[0] / sessions, 2);
            lblAverage_[r]->setText(QStringLiteral("Average: ") + QString::fromStdString(PlainNumber(average)));
        }
    }
}

// The index is 0 for "Last Name" and 1 for "Student ID"; it is -1 while the list is empty.
int MainWindow::DisplayMode() const { return cmbDisplayName_->currentIndex(); }

int MainWindow::PageNo() const { return pageNo_; }

void MainWindow::SetPageNo(int page) {
    // The page is clamped to 0..SessionCount-4. For example, 10 sessions turn page 9 into 6, and 3
    // sessions force page 0.
    pageNo_ = std::clamp(page, 0, std::max(0, course_.SessionCount - kPageColumns));
}

// The value is only stored.
void MainWindow::SetMaxPages(int pages) { maxPages_ = pages; }

void MainWindow::SetStudentScrollRange(int minimum, int maximum, int largeChange) {
    const QSignalBlocker quiet(vscrlStudent_);
    // A maximum below the minimum is raised to it. Signals are blocked, so changing the range does
    // not redraw.
    vscrlStudent_->setRange(minimum, std::max(minimum, maximum));
    vscrlStudent_->setPageStep(largeChange);
    // A reload that brings enough students back shows the bar again.
    vscrlStudent_->show();
}

// The value is reset to 0 under a signal block, so hiding the bar causes no redraw.
void MainWindow::HideStudentScroll() {
    const QSignalBlocker quiet(vscrlStudent_);
    // While hidden the first row stays the first student, so no row is out of reach.
    vscrlStudent_->setValue(0);
    vscrlStudent_->hide();
}

void MainWindow::ChkExportClick(int index, bool ticked) {
    // Toggles made by UpdateTable's own setChecked are ignored here.
    if (tableUpdating_) return;
    // Box index 0..3 maps to the session shown in that column. For example, page 2, box 1 is
    // session 4.
    const int k = pageNo_ + 1 + index;
    if (k < 1 || k > kMaxSessions) return;
    course_.SessionExportFlags[static_cast<std::size_t>(k)] = ticked ? 1 : 0;
    UpdateTable();
}

// Paging follows the bar's value and then redraws.
void MainWindow::HscrlSessionValueChanged(int value) {
    // Dragging the thumb always pages; any other change only while the bar is enabled.
    if (!hscrlSession_->isSliderDown() && !hscrlSession_->isEnabled()) return;
    SetPageNo(value);
    UpdateTable();
}

void MainWindow::CmbDisplayNameClick() {
    // Pending events run before the students are sorted for the new display mode.
    QCoreApplication::processEvents();
    SortStudents(course_);
    UpdateTable();
}

// ---------------------------------------------------------------------------------------------
// Help overlay and hover feedback

void MainWindow::CmdHelpClick() {
    // The button toggles the overlay and changes which controls are enabled to match.
    if (picHelp_->isHidden()) {
        EnterHelpMode();
        picHelp_->show();
        picHelp_->raise();
    } else {
        LeaveHelpMode();
        picHelp_->hide();
    }
}

// The help button, the overlay and both exit buttons stay usable. Grid edit buttons, tick boxes
// and session labels keep whatever UpdateTable gave them. Of the other labels only the help
// captions and lblExit stay enabled, and every remaining control is disabled.
void MainWindow::EnterHelpMode() {
    for (const Control& c : controls_) {
        const std::string& n = c.upperName;
        if (n == "CMDHELP" || n == "PICHELP" || n == "CMDEXIT" || n == "CMDEXITAPP") {
            c.widget->setEnabled(true);
        } else if (n == "CMDEDIT" || n == "CHKEXPORT" || n == "LBLSESSION") {
            continue;
        } else if (c.kind == ControlKind::Label) {
            c.widget->setEnabled(n == "LBLHELPCAPTION" || n == "LBLEXIT");
        } else {
            c.widget->setEnabled(false);
        }
    }
}

// Everything except the grid controls is enabled again; those keep the state UpdateTable set.
void MainWindow::LeaveHelpMode() {
    for (const Control& c : controls_) {
        const std::string& n = c.upperName;
        if (n == "CMDEDIT" || n == "CHKEXPORT" || n == "LBLSESSION") continue;
        c.widget->setEnabled(true);
    }
}

void MainWindow::SetUnderline(QLabel* label, bool on) {
    QFont f = label->font();
    // The font is set only when the underline state actually changes.
    if (f.underline() == on) return;
    f.setUnderline(on);
    label->setFont(f);
}

// The label at except (-1 for none) keeps its underline and tooltip. Every student-name label
// loses its underline.
void MainWindow::ClearHoverEffects(int except) {
    for (int i = 0; i < 28; ++i) {
        if (i == except) continue;
        SetUnderline(lblSession_[i], false);
        lblSession_[i]->setToolTip(QString());
    }
    for (QLabel* name : lblStudentName_) SetUnderline(name, false);
}

void MainWindow::FormMouseMove() {
    // The cursor service is optional; without it only the hover effects are cleared.
    if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Arrow);
    ClearHoverEffects(-1);
}

void MainWindow::LblSessionMouseMove(int index) {
    ClearHoverEffects(index);
    QLabel* label = lblSession_[index];
    // Headers (multiples of 7) are clickable, as are "Ab" cells, which also get an "Absent"
    // tooltip; the "Ab" test ignores case and surrounding blanks. Score cells lose any hover
    // effect.
    if (index % 7 == 0) {
        if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Hand);
        SetUnderline(label, true);
    } else if (UpperCase(Trim(ToCp1252(label->text()))) == "AB") {
        if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Hand);
        SetUnderline(label, true);
        label->setToolTip(QStringLiteral("Absent"));
    } else {
        SetUnderline(label, false);
        label->setToolTip(QString());
    }
}

// Every name row, including the blank header row, shows the hand and an underline on hover.
void MainWindow::LblStudentNameMouseMove(int index) {
    if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Hand);
    SetUnderline(lblStudentName_[index], true);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves over bare window areas clear every hover effect.
    FormMouseMove();
    QWidget::mouseMoveEvent(event);
}

// Disabled controls are passed on untouched, so help mode and an empty course turn off their
// clicks and hover effects.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // A disabled control takes no mouse input; its moves reach the window itself.
    if (widget == nullptr || !widget->isEnabled()) return QWidget::eventFilter(watched, event);

    // A click on a session header or a student's name (completed on release inside the label).
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click counts only when the left button is released with the pointer still inside the
        // label.
        const bool click = mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
        // All 28 session labels forward their clicks, but per GridCommands only headers react.
        for (int i = 0; click && i < 28; ++i) {
            if (widget == lblSession_[i]) {
                gridCommands_->LblSessionClick(i, lblSession_[i]);
                return true;
            }
        }
        // Header row 0 is skipped. The current scroll value goes along so GridCommands can find
        // the gradebook student.
        for (int i = 1; click && i <= kPageRows; ++i) {
            if (widget == lblStudentName_[i]) {
                gridCommands_->LblStudentNameClick(i, vscrlStudent_->value(), lblStudentName_[i]->text());
                return true;
            }
        }
    }

    if (event->type() == QEvent::MouseMove) {
        // Moves over the background picture act like moves over the window itself.
        if (widget == image1_) {
            FormMouseMove();
            return true;
        }
        for (int i = 0; i < 28; ++i) {
            if (widget == lblSession_[i]) {
                LblSessionMouseMove(i);
                return true;
            }
        }
        for (int i = 0; i <= kPageRows; ++i) {
            if (widget == lblStudentName_[i]) {
                LblStudentNameMouseMove(i);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && widget == lblExit_) {
        // The press is swallowed so that only a release inside lblExit ends the program.
        return true;  // the click completes on release
    } else if (event->type() == QEvent::MouseButtonRelease && widget == lblExit_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            EndProgram();
            return true;
        }
    }
    // All other events go through Qt's default handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
