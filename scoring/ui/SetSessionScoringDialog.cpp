/*
 * Builds and drives the scoring window for one session. Each control is created at the rectangle
 * its layout gives and recorded in controls_ under an upper-case name, so the help panel can
 * disable all but a few by name. FormLoad fills the answer list and the course title, and
 * UpdateQuestion then copies a QuestionView from the session into the controls, with
 * State.Refreshing and State.SuppressEvents set while it runs. User edits go back through the
 * session: slots call session methods and refresh when told to, and line boxes are checked in
 * BoxLeft when the focus leaves them for another control. Closing the window cancels the session
 * and deletes the window.
 */
#include "scoring/ui/SetSessionScoringDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <initializer_list>
#include <utility>

#include "core/Files.h"
#include "core/GradebookView.h"
#include "core/Numbers.h"
#include "core/Text.h"
#include "platform/Cursor.h"
#include "platform/qt/QtText.h"
#include "scoring/QuestionImages.h"
#include "scoring/ui/ScoringDialogHost.h"
#include "scoring/ui/ScoringDialogLayout.h"
#include "ui/ContinuedCaption.h"
#include "ui/WindowHelpers.h"

namespace velmora {

namespace {

const QColor kLinkColour(0, 128, 0);      // &H008000
const QColor kLinkEndColour(2, 0, 0);     // &H000002: the end of the questions reached
const QColor kNoticeColour(192, 0, 0);
// The answer columns A to E. txtPoints_, lblNum_ and lblPer_ each hold this many, and the answer
// list uses index 0 for no answer and 1 to 5 for A to E.
constexpr int kAnswers = 5;
// The length passed to LeftText when the course name fills lblClass.
constexpr int kCourseTitleLength = 17;

// The screenshot button's caption switches between these two in ShowImageState.
constexpr const char* kShowScreenshot = "VIEW SCREENSHOT / IMAGE";
constexpr const char* kHideScreenshot = "HIDE SCREENSHOT";

// The help panel's captions in reading order; each is one label, shown unchanged.
constexpr std::array<const char*, 13> kHelpCaptions{
    "This screen allows you to award points for each lecture.",
    "Participation/Attendance: ",
    "Points are used to credit students for attending class ",
    "and for participating in the polling activities. Participation points are not given for "
    "answering the question correctly; they are awarded by session, not by question.",
    "Performance Points: ",
    "These Points are awarded to students by question for a specific ",
    "answer or set of answers. Many professors use performance points to reward \"correct\" "
    "answers. Performance points (if any) are assigned to each question individually. ",
    "Notes:",
    "     Students can earn partial or full credit for performance points, while participation "
    "points are \"all or nothing.\"",
    "     Velmora automatically assigns default point values but you can change these defaults "
    "via Settings/Preferences in Quillora. ",
    "     When designating a correct answer via the \"Correct Answer\" drop-down menu, the default "
    "number of performance points (as set in Settings and Preferences) is assigned to your "
    "selected answer. ",
    "      You may now delete a question. The question will no longer count towards "
    "participation points and your scores will be recalculated. You may also \"undelete\" the "
    "question later and the points will be restored. ",
    "To scroll through the questions, click on \"Previous\" or \"Next.\" Since you may not "
    "remember the details of each question you asked in lecture, you can select \"View "
    "Screenshot\" to see your question. Once you have assigned points values for each question, "
    "locate and select Set and Close and all points allocations will be saved. ",
};

// Session texts are CP1252 bytes: they are turned into QString for display here, and ToCp1252
// converts the other way when a text is read back.
void SetText(QLabel* label, const std::string& bytes) { label->setText(FromCp1252(bytes)); }

void SetText(QLineEdit* box, const std::string& bytes) { box->setText(FromCp1252(bytes)); }

// Focus changes that leave a box for another control of the dialog (not for another window or a
// pop-up): these check the box's entry.
bool LeavesForControl(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

}  // namespace

// Parented to the main window but shown as a separate top-most window. Because of
// WA_DeleteOnClose, any close destroys the window, and the host then builds a new one on the next
// Open. FormLoad must still run after construction, as the host does.
SetSessionScoringDialog::SetSessionScoringDialog(Course& course, ScoringSession& session,
                                                 ScoringDialogHost& host, GradebookView& view,
                                                 ScoringLayout layout, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint),
      course_(course),
      session_(session),
      host_(host),
      view_(view),
      layout_(layout) {
    setObjectName(layout == ScoringLayout::HighDpi ? QStringLiteral("frmSetScr_120DPI")
                                                   : QStringLiteral("frmSetSessionScoring"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Velmora - Set Scores"));
    setFixedSize(ScoringDialogSize(layout));
    // Lets mouseMoveEvent run without a pressed button, so the arrow cursor comes back whenever
    // the pointer moves over the window's own background.
    setMouseTracking(true);
    BuildControls();
}

SetSessionScoringDialog::~SetSessionScoringDialog() = default;

// ---------------------------------------------------------------------------------------------
// Controls

void SetSessionScoringDialog::Register(QWidget* widget, const char* name, int index, bool label) {
    // The upper-cased name lets DisableControlsForHelp compare names exactly. The index goes only
    // into the object name.
    widget->setObjectName(ControlName(name, index));
    controls_.push_back(Control{widget, UpperCase(name), label});
}

QLabel* SetSessionScoringDialog::AddLabel(const char* name, int index, const QString& text) {
    auto* label = new QLabel(text, this);
    // Plain text, so session values are shown as they are and never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(ScoringPlace(layout_, name, index));
    Register(label, name, index, true);
    return label;
}

QLineEdit* SetSessionScoringDialog::AddBox(const char* name, int index) {
    auto* box = new QLineEdit(this);
    box->setGeometry(ScoringPlace(layout_, name, index));
    // The filter selects the box's text when it gains the focus and checks its entry when the
    // focus leaves it.
    box->installEventFilter(this);
    Register(box, name, index, false);
    return box;
}

QPushButton* SetSessionScoringDialog::AddButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(ScoringPlace(layout_, name));
    button->setAutoDefault(false);
    Register(button, name, -1, false);
    return button;
}

void SetSessionScoringDialog::BuildControls() {
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < kScoringCaptionCount; ++i) {
        QLabel* caption = AddLabel("lblLabels", i, QString::fromLatin1(ScoringCaption(i)));
        if (IsScoringSectionTitle(i)) caption->setFont(bold);
        // Caption 11 is the only caption 36 pixels tall in both layouts, so it wraps onto two
        // lines.
        if (i == 11) caption->setWordWrap(true);
        // Captions 17 to 21 are the letters A to E, centred over the points, vote and percentage
        // columns below them.
        if (i >= 17 && i <= 21) caption->setAlignment(Qt::AlignCenter);
    }
    lblClass_ = AddLabel("lblClass", -1);
    lblClass_->setFont(bold);
    lblSession_ = AddLabel("lblSession", -1);
    lblTime_ = AddLabel("lblTime", -1);
    lblStudents_ = AddLabel("lblStudents", -1);
    lblAverage_ = AddLabel("lblAverage", -1);
    lblTotQuestions_ = AddLabel("lblTotQuestions", -1);
    lblDeleteNo_ = AddLabel("lblDeleteNo", -1);
    lblNonDeleted_ = AddLabel("lblNonDeleted", -1);
    lblTotalPerfPoints_ = AddLabel("lblTotalPerfPoints", -1);
    lblTotalPoints_ = AddLabel("lblTotalPoints", -1);
    txtMinResponses_ = AddBox("txtMinResponses", -1);
    txtPointsAwarded_ = AddBox("txtPointsAwarded", -1);

    lblCurQuestionNo_ = AddLabel("lblCurQuestionNo", -1);
    lblCurQuestionNo_->setFont(bold);
    lblPrevious_ = AddLabel("lblPrevious", -1, QStringLiteral("Previous"));
    lblNext_ = AddLabel("lblNext", -1, QStringLiteral("Next"));
    // The links are labels, not buttons. The event filter turns a left-button release inside one
    // into a click and shows the hand cursor while the pointer moves over it.
    for (QLabel* link : {lblPrevious_, lblNext_}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        link->setAlignment(Qt::AlignCenter);
        link->setMouseTracking(true);
        link->installEventFilter(this);
        SetLinkColour(link, kLinkColour);
    }
    txtQuestionName_ = AddBox("txtQuestionName", -1);
    cmbCorrect_ = new QComboBox(this);
    cmbCorrect_->setGeometry(ScoringPlace(layout_, "cmbCorrect"));
    // A choice replaces the question's points with the defaults: only a click or a key makes
    // one. The wheel neither focuses the list nor turns its selection (see eventFilter).
    cmbCorrect_->setFocusPolicy(Qt::StrongFocus);
    cmbCorrect_->installEventFilter(this);
    Register(cmbCorrect_, "cmbCorrect", -1, false);
    // Answer i gets a points box, a vote-count label and a percentage label, sharing the x
    // position and width of its column.
    for (int i = 0; i < kAnswers; ++i) {
        txtPoints_[i] = AddBox("txtPoints", i);
        txtPoints_[i]->setAlignment(Qt::AlignCenter);
        lblNum_[i] = AddLabel("lblNum", i);
        lblNum_[i]->setAlignment(Qt::AlignCenter);
        lblPer_[i] = AddLabel("lblPer", i);
        lblPer_[i]->setAlignment(Qt::AlignCenter);
    }
    chkTruncPerf_ = new QCheckBox(QStringLiteral("Not to Exceed"), this);
    chkTruncPerf_->setGeometry(ScoringPlace(layout_, "chkTruncPerf"));
    Register(chkTruncPerf_, "chkTruncPerf", -1, false);
    txtPerfMaxPoints_ = AddBox("txtPerfMaxPoints", -1);

    frame2_ = new QGroupBox(QStringLiteral("Delete This Question?"), this);
    frame2_->setGeometry(ScoringPlace(layout_, "Frame2"));
    Register(frame2_, "Frame2", -1, false);
    // The radio buttons are children of frame2_, so their rectangles are relative to it, and
    // disabling frame2_ disables both.
    optNo_ = new QRadioButton(QStringLiteral("No"), frame2_);
    optNo_->setGeometry(ScoringPlace(layout_, "OptNo"));
    Register(optNo_, "OptNo", -1, false);
    optYes_ = new QRadioButton(QStringLiteral("Yes"), frame2_);
    optYes_->setGeometry(ScoringPlace(layout_, "OptYes"));
    Register(optYes_, "OptYes", -1, false);

    lblQuestionDelete_ = AddLabel("lblQuestionDelete", -1, QStringLiteral("Question Deleted"));
    lblQuestionDelete_->setFont(bold);
    QPalette notice = lblQuestionDelete_->palette();
    notice.setColor(QPalette::WindowText, kNoticeColour);
    lblQuestionDelete_->setPalette(notice);
    // UpdateQuestion shows this label for a deleted or an anonymous question, changing its text
    // for each.
    lblQuestionDelete_->hide();

    // Registered like a label, so help disables it with the rest. It is hidden until
    // cmdViewScreenShot shows it.
    image1_ = AddLabel("Image1", -1);
    image1_->setAlignment(Qt::AlignCenter);
    image1_->setFrameShape(QFrame::Box);
    // The screenshot covers what lies under it.
    image1_->setAutoFillBackground(true);
    QPalette imagePalette = image1_->palette();
    imagePalette.setColor(QPalette::Window, Qt::white);
    image1_->setPalette(imagePalette);
    image1_->hide();

    // Decoration: the line between the session's figures and the question, and the one above
    // the buttons (not controls: help leaves them alone).
    for (const auto& [name, shape] : {std::pair{"Line1", QFrame::VLine}, std::pair{"Line2", QFrame::HLine}}) {
        auto* line = new QFrame(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setFrameShape(shape);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(ScoringPlace(layout_, name));
        // Lowered so that any control overlapping a line is drawn above it.
        line->lower();
    }

    cmdViewScreenShot_ = AddButton("cmdViewScreenShot", QString::fromLatin1(kShowScreenshot));
    cmdHistogram_ = AddButton("cmdHistogram", layout_ == ScoringLayout::HighDpi
                                                  ? QStringLiteral("VIEW HISTOGRAM IMAGE")
                                                  : QStringLiteral("VIEW HISTOGRAM  IMAGE"));
    cmdHelp_ = AddButton("cmdHelp", QStringLiteral("?"));
    cmdSet_ = AddButton("cmdSet", QStringLiteral("Set and Close"));
    cmdCancel_ = AddButton("cmdCancel", QStringLiteral("Cancel"));
    // Built after every other control, so the panel and its captions stack above them; FormLoad
    // raises the panel again after Image1.
    BuildHelpPanel();

    // activated fires only for a choice by the user, not for setCurrentIndex, so refreshes that
    // set the index do not reset the question's points.
    connect(cmbCorrect_, &QComboBox::activated, this, &SetSessionScoringDialog::cmbCorrect_Click);
    // toggled also fires for setChecked, so the setChecked calls in UpdateQuestion and the Untick
    // in BoxLeft run chkTruncPerf_Click as a click would, including RemoveCap on unticking.
    connect(chkTruncPerf_, &QCheckBox::toggled, this, &SetSessionScoringDialog::chkTruncPerf_Click);
    // clicked, not toggled: the radio state that UpdateQuestion sets calls neither DeleteQuestion
    // nor RestoreQuestion.
    connect(optYes_, &QRadioButton::clicked, this, &SetSessionScoringDialog::OptYes_Click);
    connect(optNo_, &QRadioButton::clicked, this, &SetSessionScoringDialog::OptNo_Click);
    connect(cmdSet_, &QPushButton::clicked, this, &SetSessionScoringDialog::cmdSet_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &SetSessionScoringDialog::cmdCancel_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &SetSessionScoringDialog::cmdHelp_Click);
    connect(cmdViewScreenShot_, &QPushButton::clicked, this, &SetSessionScoringDialog::cmdViewScreenShot_Click);
    connect(cmdHistogram_, &QPushButton::clicked, this, &SetSessionScoringDialog::cmdHistogram_Click);
}

void SetSessionScoringDialog::BuildHelpPanel() {
    picHelp_ = new QFrame(this);
    picHelp_->setGeometry(ScoringPlace(layout_, "PicHelp"));
    picHelp_->setFrameShape(QFrame::Box);
    picHelp_->setAutoFillBackground(true);
    QPalette pal = picHelp_->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 231));
    picHelp_->setPalette(pal);
    // The panel and its captions are the controls DisableControlsForHelp leaves enabled, so they
    // have to be registered.
    Register(picHelp_, "PicHelp", -1, false);

    QFont bold = font();
    bold.setBold(true);
    // The text that goes on from a section title and its first words (captions 3 and 6) starts
    // on their line, so each section reads as one paragraph.
    const auto continues = [](std::size_t i) { return i == 3 || i == 6; };
    std::array<QLabel*, kHelpCaptions.size()> captions{};
    for (std::size_t i = 0; i < kHelpCaptions.size(); ++i) {
        const QString text = QString::fromLatin1(kHelpCaptions[i]);
        // A ContinuedCaption is made exactly where continues(i) holds, and the cast in the layout
        // loop below relies on that.
        QLabel* label = continues(i) ? new ContinuedCaption(text, picHelp_) : new QLabel(text, picHelp_);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setObjectName(ControlName("LblHelpCaption", static_cast<int>(i)));
        // Registered directly, with the shared name LBLHELPCAPTION and label set, which is the
        // case DisableControlsForHelp keeps enabled.
        controls_.push_back(Control{label, "LBLHELPCAPTION", true});
        captions[i] = label;
    }
    // Captions 1, 4 and 7 are the headings: "Participation/Attendance: ", "Performance Points: "
    // and "Notes:".
    for (int heading : {1, 4, 7}) captions[static_cast<std::size_t>(heading)]->setFont(bold);

    const int margin = 12;
    // The text width is the panel width less both margins: 784 - 24 = 760 pixels in the normal
    // layout and 744 - 24 = 720 in the compact one.
    const int width = picHelp_->width() - 2 * margin;
    int y = 10;
    // Lays the captions out from the top. Captions 1, 2, 4 and 5 do not move y on, so caption 3
    // starts on the line of 1 and 2, and caption 6 on the line of 4 and 5. Every other caption
    // wraps at the full width, and y moves down by its height plus 6.
    for (std::size_t i = 0; i < captions.size(); ++i) {
        QLabel* caption = captions[i];
        if (i == 1 || i == 2 || i == 4 || i == 5) {
            // Title, then its first words, each one line as wide as its text.
            const int left = i == 2 || i == 5 ? captions[i - 1]->geometry().right() + 1 : margin;
            const QFontMetrics fm(caption->font(), caption);
            caption->setWordWrap(false);
            caption->setGeometry(left, y, fm.horizontalAdvance(caption->text()) + 1, fm.height());
            continue;
        }
        // The indent runs from the margin to just past the previous caption. If caption 2 ends at
        // x 300, caption 3's first line starts 300 + 1 - 12 = 289 pixels in from its left edge.
        if (continues(i))
            static_cast<ContinuedCaption*>(caption)->SetFirstLineIndent(captions[i - 1]->geometry().right() + 1 -
                                                                        margin);
        // The height of the wrapped text at that width, so a long caption takes as many lines as
        // it needs.
        const int height = caption->heightForWidth(width);
        caption->setGeometry(margin, y, width, height);
        y += height + 6;
    }
    picHelp_->hide();
}

void SetSessionScoringDialog::SetLinkColour(QLabel* link, const QColor& colour) {
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, colour);
    link->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// Loading and the question view

void SetSessionScoringDialog::FormLoad() {
    // The state lives in the session, which outlives this window. Refreshing is cleared so that
    // the first UpdateQuestion of a new window is not skipped.
    session_.State.Refreshing = false;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The list is cleared first, so it always holds exactly six items: "---" at index 0 and A to E
    // at 1 to 5.
    cmbCorrect_->clear();
    for (const char* item : {"---", "A", "B", "C", "D", "E"}) cmbCorrect_->addItem(QString::fromLatin1(item));
    session_.State.SuppressEvents = true;
    const QuestionRec* shown = session_.Shown();
    // For example, CorrectAnswer 3 selects "C", while 7, -1 or no shown question select "---".
    cmbCorrect_->setCurrentIndex(shown != nullptr && shown->CorrectAnswer >= 0 && shown->CorrectAnswer <= kAnswers
                                     ? shown->CorrectAnswer
                                     : 0);
    session_.State.SuppressEvents = false;

    // A cap of zero or less leaves the box unchanged.
    if (session_.Tables().PerfMaxPoints > 0) SetText(txtPerfMaxPoints_, PlainNumber(session_.Tables().PerfMaxPoints));
    image1_->raise();
    EnableLinks();
    if (QWidget* main = parentWidget()) setWindowIcon(main->windowIcon());
    // A course name that is empty or only blanks clears lblClass. Any other name is cut by
    // LeftText to 17.
    SetText(lblClass_, Trim(course_.CourseName).empty() ? std::string()
                                                        : LeftText(course_.CourseName, kCourseTitleLength));
    // Raised after Image1, so that the help panel also covers the screenshot.
    picHelp_->raise();
    // The title box stores every change as the question's name from now on.
    connect(txtQuestionName_, &QLineEdit::textChanged, this, &SetSessionScoringDialog::txtQuestionName_Change,
            Qt::UniqueConnection);
}

void SetSessionScoringDialog::EnableLinks() {
    // With zero or one question both links are disabled, and the event filter then ignores clicks
    // on them and shows no hand cursor.
    const bool several = session_.QuestionCount() > 1;
    lblPrevious_->setEnabled(several);
    lblNext_->setEnabled(several);
}

void SetSessionScoringDialog::UpdateQuestion() {
    ScoringDialogState& state = session_.State;
    // A call made while a refresh is running returns at once. Both flags are cleared only at the
    // end, so any exit before the end would leave Refreshing set and skip every later refresh.
    if (state.Refreshing) return;
    state.SuppressEvents = true;
    state.Refreshing = true;

    // The session computes every displayed string for the current question; the layout is passed
    // because one step of the refresh depends on it.
    const QuestionView v = session_.Refresh(layout_);
    SetText(lblSession_, v.SessionDate);
    SetText(lblStudents_, v.Students);
    SetText(lblTime_, v.SessionTime);
    SetText(lblAverage_, v.Average);
    SetText(txtPointsAwarded_, v.PointsAwarded);
    SetText(txtMinResponses_, v.MinResponses);
    SetText(lblCurQuestionNo_, v.CurrentQuestionNo);
    SetText(lblTotQuestions_, v.TotalQuestions);
    SetText(lblDeleteNo_, v.DeletedCount);
    SetText(lblNonDeleted_, v.NonDeletedCount);

    ShowQuestionImages();
    // txtPointsAwarded_ lies inside the screenshot's rectangle, so it is hidden while the
    // screenshot shows.
    txtPointsAwarded_->setVisible(image1_->isHidden());

    // The cap: changing the check box here does what a click on it does.
    if (!v.Capped) {
        // If the box was ticked, this emits toggled, and chkTruncPerf_Click clears the cap box and
        // calls RemoveCap before the next line reads the box.
        chkTruncPerf_->setChecked(false);
        txtPerfMaxPoints_->setEnabled(false);
        SetText(txtPerfMaxPoints_, UncappedBoxText(ToCp1252(txtPerfMaxPoints_->text())));
    } else {
        chkTruncPerf_->setChecked(true);
        txtPerfMaxPoints_->setEnabled(true);
        SetText(txtPerfMaxPoints_, v.CapText);
    }
    SetText(lblTotalPerfPoints_, v.TotalPerfPoints);

    // With no question, the editing controls are disabled and the points boxes are emptied below,
    // while votes, percentages and totals are still written.
    if (!v.HasQuestion) {
        for (QWidget* w : std::initializer_list<QWidget*>{txtQuestionName_, cmbCorrect_, frame2_})
            w->setEnabled(false);
        for (QLineEdit* box : txtPoints_) box->setEnabled(false);
        lblQuestionDelete_->hide();
    } else if (v.Deleted) {
        SetText(txtQuestionName_, v.Title);
        for (QLineEdit* box : txtPoints_) box->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{txtQuestionName_, txtPerfMaxPoints_, chkTruncPerf_, cmbCorrect_})
            w->setEnabled(false);
        optYes_->setChecked(true);
        lblQuestionDelete_->setText(QStringLiteral("Question Deleted"));
        lblQuestionDelete_->show();
        cmbCorrect_->setCurrentIndex(v.CorrectIndex);
    } else {
        optNo_->setChecked(true);
        for (QLineEdit* box : txtPoints_) box->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{txtQuestionName_, txtPointsAwarded_, txtMinResponses_,
                                                          chkTruncPerf_, cmbCorrect_, frame2_})
            w->setEnabled(true);
        // The cap box follows the check box's state as set above.
        txtPerfMaxPoints_->setEnabled(chkTruncPerf_->isChecked());
        SetText(txtQuestionName_, v.Title);
        lblQuestionDelete_->hide();
        // An anonymous question shows no correct answer, and its points boxes stay enabled but
        // read-only. The notice label is reused with its own text.
        if (v.Anonymous) {
            lblQuestionDelete_->setText(QStringLiteral("Anonymous Polling Question"));
            lblQuestionDelete_->show();
            cmbCorrect_->setCurrentIndex(0);
            cmbCorrect_->setEnabled(false);
            for (QLineEdit* box : txtPoints_) box->setReadOnly(true);
        } else {
            // Puts back the deleted-question caption for later use; the label stays hidden for
            // this question.
            lblQuestionDelete_->setText(QStringLiteral("Question Deleted"));
            cmbCorrect_->setCurrentIndex(v.CorrectIndex);
            for (QLineEdit* box : txtPoints_) box->setReadOnly(false);
        }
    }

    for (int i = 0; i < kAnswers; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Points are shown only when there is a question. Votes and percentages are written in
        // every case.
        SetText(txtPoints_[i], v.HasQuestion ? v.Points[k] : std::string());
        SetText(lblNum_[i], v.Votes[k]);
        SetText(lblPer_[i], v.Percents[k]);
    }
    SetText(lblTotalPoints_, v.TotalPoints);

    state.Refreshing = false;
    state.SuppressEvents = false;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void SetSessionScoringDialog::lblNext_Click() { FollowLink(session_.Next(), lblNext_); }

void SetSessionScoringDialog::lblPrevious_Click() { FollowLink(session_.Previous(), lblPrevious_); }

void SetSessionScoringDialog::FollowLink(bool moved, QLabel* link) {
    // Both links go back to the normal colour first, so only the link that just reached an end
    // keeps the end colour.
    SetLinkColour(lblNext_, kLinkColour);
    SetLinkColour(lblPrevious_, kLinkColour);
    // A link that leads past the first or last question only changes its colour.
    if (moved) UpdateQuestion();
    else SetLinkColour(link, kLinkEndColour);
}

// ---------------------------------------------------------------------------------------------
// Edits

void SetSessionScoringDialog::cmbCorrect_Click(int listIndex) {
    // The session receives the list index (0 for "---", 1 to 5 for A to E) and reports whether the
    // view needs a refresh.
    if (session_.ChooseCorrectAnswer(listIndex)) UpdateQuestion();
}

void SetSessionScoringDialog::chkTruncPerf_Click(bool ticked) {
    // Unticking disables and clears the cap box and removes the cap from the session. Ticking only
    // enables the box; its entry is checked when the focus leaves it.
    if (!ticked) {
        txtPerfMaxPoints_->setEnabled(false);
        txtPerfMaxPoints_->clear();
        session_.RemoveCap();
        return;
    }
    txtPerfMaxPoints_->setEnabled(true);
    // setChecked(true) in UpdateQuestion also lands here, so refreshing a capped question moves
    // the focus to the cap box while the window shows.
    if (isVisible() && txtPerfMaxPoints_->isEnabled()) txtPerfMaxPoints_->setFocus(Qt::OtherFocusReason);
}

void SetSessionScoringDialog::OptYes_Click() {
    // Refresh redraws with the question deleted, Declined puts the radio back on No, and Nothing
    // leaves everything as it is.
    switch (session_.DeleteQuestion()) {
        case DeleteOutcome::Refresh:
            UpdateQuestion();
            break;
        case DeleteOutcome::Declined:
            optNo_->setFocus(Qt::OtherFocusReason);
            optNo_->setChecked(true);
            break;
        case DeleteOutcome::Nothing:
            break;
    }
}

void SetSessionScoringDialog::OptNo_Click() {
    if (session_.RestoreQuestion() == DeleteOutcome::Refresh) UpdateQuestion();
}

void SetSessionScoringDialog::txtQuestionName_Change(const QString& text) {
    // setText in UpdateQuestion also emits textChanged, so this also runs during refreshes, with
    // SuppressEvents set.
    session_.SetQuestionName(ToCp1252(text));
}

// Routes the box to its session check. The BoxCheck result then rewrites the box, unticks the cap,
// keeps the focus and refreshes, in that order. A box that matches none of the cases keeps a
// default BoxCheck.
void SetSessionScoringDialog::BoxLeft(QLineEdit* box) {
    BoxCheck check;
    const std::string text = ToCp1252(box->text());
    if (box == txtPerfMaxPoints_) {
        check = session_.CheckCap(text);
    } else if (box == txtMinResponses_) {
        check = session_.CheckMinResponses(text);
    } else if (box == txtPointsAwarded_) {
        check = session_.CheckPointsAwarded(text);
    } else {
        // Each points box is checked with its column: 0 for A through 4 for E.
        for (int i = 0; i < kAnswers; ++i) {
            if (box == txtPoints_[i]) check = session_.CheckPoints(i, text);
        }
    }
    if (check.ReplaceText) SetText(box, check.Text);
    // For the cap box, unticking after ReplaceText means chkTruncPerf_Click clears the box and
    // removes the cap, whatever text was just written.
    if (check.Untick) chkTruncPerf_->setChecked(false);
    if (check.KeepFocus) KeepFocusIn(box);
    if (check.Refresh) UpdateQuestion();
}

void SetSessionScoringDialog::KeepFocusIn(QLineEdit* box) {
    // The focus has already moved on when the box hears of it: it is given back once the move
    // is complete, without checking the control it passed through.
    QPointer<QLineEdit> target(box);
    // The zero-delay timer runs once control returns to the event loop. QPointer turns a box
    // deleted meanwhile into null.
    QTimer::singleShot(0, this, [this, target] {
        // A box that was disabled in the meantime, for example by the refresh the same check asked
        // for, does not take the focus back.
        if (target == nullptr || !target->isEnabled()) return;
        // Set only around setFocus, so the eventFilter sees it for the FocusOut events delivered
        // during that call.
        restoringFocus_ = true;
        target->setFocus(Qt::OtherFocusReason);
        restoringFocus_ = false;
    });
}

// ---------------------------------------------------------------------------------------------
// Saving, cancelling, images and help

void SetSessionScoringDialog::cmdSet_Click() {
    // Refreshes first, then hides the window before saving. hide does not go through closeEvent,
    // so Cancel is not called, and the window is kept for the next Open.
    UpdateQuestion();
    hide();
    const bool saved = session_.SetAndClose();
    session_.State.SuppressEvents = false;
    // The gradebook table is redrawn only when the session reports a save.
    if (saved) view_.UpdateTable();
}

void SetSessionScoringDialog::cmdCancel_Click() { close(); }

void SetSessionScoringDialog::closeEvent(QCloseEvent* event) {
    // Every close, whether from Cancel, Esc or the title bar, runs the session's Cancel;
    // WA_DeleteOnClose then deletes the window.
    session_.Cancel();
    event->accept();
}

void SetSessionScoringDialog::ShowImageState(bool screenshotShown) {
    image1_->setVisible(screenshotShown);
    cmdViewScreenShot_->setText(QString::fromLatin1(screenshotShown ? kHideScreenshot : kShowScreenshot));
}

void SetSessionScoringDialog::ShowQuestionImages() {
    const auto noScreenshot = [this] {
        cmdViewScreenShot_->setEnabled(false);
        cmdHistogram_->setEnabled(false);
        ShowImageState(false);
    };
    // A file name of 0 to 4 characters counts as no screenshot: both buttons are disabled and the
    // picture is hidden.
    if (session_.FileName().size() <= 4) {
        noScreenshot();
        return;
    }
    QImage picture;
    const std::optional<std::string> bytes = ReadQuestionImage(course_, session_.ScreenshotFile());
    // A missing file and data that does not decode as an image are treated alike.
    if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()))) {
        noScreenshot();
        return;
    }
    // Scaled to fit 4 pixels inside the label while keeping its shape: an 800 x 600 shot in the
    // normal 408 x 196 label becomes 256 x 192.
    image1_->setPixmap(QPixmap::fromImage(picture.scaled(image1_->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)));
    // A picture that loads leaves the screenshot's visibility as the user last set it.
    cmdViewScreenShot_->setEnabled(true);
    // The histogram button depends only on the chart file existing; the chart itself is read when
    // the button is clicked.
    cmdHistogram_->setEnabled(FileExists(session_.ChartFile()));
}

void SetSessionScoringDialog::cmdViewScreenShot_Click() {
    // Toggles the screenshot, with the points-awarded box it covers shown or hidden in turn.
    ShowImageState(image1_->isHidden());
    txtPointsAwarded_->setVisible(image1_->isHidden());
}

void SetSessionScoringDialog::cmdHistogram_Click() {
    const std::filesystem::path chart = session_.ChartFile();
    if (!FileExists(chart)) return;
    QImage picture;
    const std::optional<std::string> bytes = ReadQuestionImage(course_, chart);
    // A chart file that is no picture shows nothing, like a missing one.
    if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())))
        return;
    // The host owns the chart window, so the chart stays open after this window is deleted.
    host_.ShowChart(picture);
}

void SetSessionScoringDialog::cmdHelp_Click() {
    if (picHelp_->isHidden()) {
        DisableControlsForHelp();
        picHelp_->show();
        picHelp_->raise();
    } else {
        EnableAllControls();
        picHelp_->hide();
        // Re-enabling every control also enables controls that belong disabled for the shown
        // question, so the refresh restores the enabled and read-only states.
        UpdateQuestion();
    }
}

void SetSessionScoringDialog::DisableControlsForHelp() {
    for (const Control& c : controls_) {
        const std::string& n = c.upperName;
        // Only Cancel, Help, the panel and its captions stay enabled. Every other registered
        // control, the links included, is disabled while the panel shows.
        c.widget->setEnabled(n == "CMDCANCEL" || n == "PICHELP" || n == "CMDHELP" ||
                             (c.label && n == "LBLHELPCAPTION"));
    }
}

void SetSessionScoringDialog::EnableAllControls() {
    for (const Control& c : controls_) c.widget->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Mouse and focus

void SetSessionScoringDialog::keyPressEvent(QKeyEvent* event) {
    // Esc does what Cancel does. It comes here only when the control that has the focus leaves it
    // unused: the open correct-answer list takes it to close itself, and the window with the
    // points typed so far stays.
    if (event->matches(QKeySequence::Cancel)) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetSessionScoringDialog::mouseMoveEvent(QMouseEvent* event) {
    // Course.Cursor may be null. Otherwise, any move over the dialog's own area puts back the
    // arrow after the hand shown over a link.
    if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Arrow);
    QWidget::mouseMoveEvent(event);
}

bool SetSessionScoringDialog::eventFilter(QObject* watched, QEvent* event) {
    // A wheel notch over the closed correct-answer list would choose another answer and reset
    // the question's points: the list passes it on to the dialog, as if the pointer were beside it.
    if (watched == cmbCorrect_) {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == lblNext_ || watched == lblPrevious_) {
        auto* link = static_cast<QLabel*>(watched);
        // Consumes the move so the label does no more with it. The hand stays until the pointer
        // reaches the dialog itself.
        if (event->type() == QEvent::MouseMove && link->isEnabled()) {
            if (course_.Cursor != nullptr) course_.Cursor->Set(CursorShape::Hand);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && link->isEnabled()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release counts only inside the link, so pressing on a link and dragging off it
            // makes no click.
            if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
                if (link == lblNext_) lblNext_Click();
                else lblPrevious_Click();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Anything other than a line box gets the default handling.
    if (box == nullptr) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // SelectAllText, once the click that brought the focus has placed its cursor.
        QPointer<QLineEdit> target(box);
        QTimer::singleShot(0, this, [target] {
            if (target != nullptr) target->selectAll();
        });
    } else if (event->type() == QEvent::FocusOut && !restoringFocus_ && !session_.State.Refreshing &&
               box != txtQuestionName_ && LeavesForControl(static_cast<QFocusEvent*>(event)->reason())) {
        // A refresh that disables the box or moves the focus to the cap box takes no entry from
        // it: the refresh shows the stored value in its place.
        BoxLeft(box);
    }
    // The event is never consumed here, so the box still gets its own focus handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
