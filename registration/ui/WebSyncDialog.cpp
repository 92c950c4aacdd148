#include "registration/ui/WebSyncDialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <utility>

#include "core/Course.h"
#include "core/Text.h"
#include "platform/Http.h"
#include "platform/qt/QtText.h"
#include "ui/ProgramArtwork.h"

namespace velmora {

namespace {

struct Place {
    const char* name;
    QRect rect;
};

constexpr int kWidth = 620;
constexpr int kHeight = 400;

// One layout serves both screens: at 120 DPI the toolkit draws it 1.25 times larger, which
// still fits a 1024 x 768 screen.
const Place kPlaces[] = {
    {"wNote", {20, 14, 580, 108}},
    {"wWhich", {20, 124, 580, 22}},
    {"wWebListLabel", {20, 152, 280, 20}},
    {"wListLabel", {320, 152, 280, 20}},
    {"wWebList", {20, 174, 280, 152}},
    {"wList", {320, 174, 280, 152}},
    {"wAccept", {250, 346, 110, 34}},
    {"wSync", {370, 346, 110, 34}},
    {"wIgnore", {370, 346, 110, 34}},
    {"wCancel", {490, 346, 110, 34}},
};

QRect PlaceOf(const char* name) {
    for (const Place& p : kPlaces) {
        if (qstrcmp(p.name, name) == 0) return p.rect;
    }
    return {};
}

const QColor kYellowBox(255, 255, 192);
constexpr double kSmallestPointSize = 6.0;
// The walk hands the window back to the event loop this often, so it repaints and Cancel works.
constexpr int kWalkSliceMs = 40;

// The lines of a text wrapped to a width: at word boundaries, and inside a word (an address)
// only where the word alone is wider than the line.
class WrappedText {
public:
    WrappedText(const QString& text, const QFont& font, qreal width) : layout_(Prepared(text), font) {
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_.endLayout();
    }
    qreal height() const { return height_; }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < layout_.lineCount(); ++i) {
            const QTextLine line = layout_.lineAt(i);
            lines << layout_.text().mid(line.textStart(), line.textLength());
        }
        return lines;
    }
    void Draw(QPainter& painter) const { layout_.draw(&painter, QPointF(0, 0)); }

private:
    static QString Prepared(QString text) { return text.replace(QLatin1Char('\n'), QChar::LineSeparator); }

    QTextLayout layout_;
    qreal height_ = 0;
};

// A label that wraps long words too, and shrinks its font until the text fits its box.
class FittingLabel : public QLabel {
public:
    FittingLabel(const char* name, QWidget* parent) : QLabel(parent), basePointSize_(font().pointSizeF()) {
        setObjectName(QString::fromLatin1(name));
        setTextFormat(Qt::PlainText);
        setGeometry(PlaceOf(name));
    }

    void SetFittedText(const QString& text) {
        if (text == this->text()) return;
        QFont f = font();
        double size = basePointSize_;
        f.setPointSizeF(size);
        // A short line (the progress line, for every row of the walk) fits as it is: no need to
        // lay it out to know.
        const QFontMetricsF metrics(f);
        const bool fitsOneLine = !text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width() &&
                                 metrics.lineSpacing() <= height();
        while (!fitsOneLine && size > kSmallestPointSize && WrappedText(text, f, width()).height() > height()) {
            size -= 0.5;
            f.setPointSizeF(size);
        }
        setFont(f);
        setText(text);
    }

    bool Fits() const { return WrappedText(text(), font(), width()).height() <= height(); }
    QStringList Lines() const { return WrappedText(text(), font(), width()).Lines(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        WrappedText(text(), font(), width()).Draw(painter);
    }

private:
    double basePointSize_;
};

// The dialog's background: a soft field with the program's logo in the lower left corner.
class BackgroundPicture : public QWidget {
public:
    explicit BackgroundPicture(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Image1"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient field(0, 0, 0, height());
        field.setColorAt(0, QColor(236, 243, 250));
        field.setColorAt(1, QColor(206, 222, 238));
        p.fillRect(rect(), field);
        // Drawn at the screen's own pixel size, so it stays sharp on a scaled screen; made once
        // per pixel size, since the walk repaints as often as its lookups answer.
        const QSize logo(150, 40);
        const qreal ratio = devicePixelRatioF();
        if (picture_.isNull() || pictureRatio_ != ratio) {
            picture_ = ProgramLogo((QSizeF(logo) * ratio).toSize());
            picture_.setDevicePixelRatio(ratio);
            pictureRatio_ = ratio;
        }
        p.drawPixmap(QPoint(20, height() - logo.height() - 14), picture_);
    }

private:
    QPixmap picture_;
    qreal pictureRatio_ = 0;
};

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(PlaceOf(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(PlaceOf(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QListWidget* MakeList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(PlaceOf(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Course text for a label: its CR LF line ends as the toolkit's.
QString Shown(const std::string& text) {
    QString shown = FromCp1252(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

}  // namespace

WebSyncDialog::WebSyncDialog(Course& course, HttpClient* http, QWidget* parent)
    : QDialog(parent), course_(course), http_(http), sync_(course) {
    setObjectName(QStringLiteral("frmWebSync"));
    setWindowTitle(QStringLiteral("Synchronize Student Web Registrations"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    image1_ = new BackgroundPicture(this);
    wNote_ = new FittingLabel("wNote", this);
    wWhich_ = new FittingLabel("wWhich", this);
    wWebListLabel_ = MakeLabel("wWebListLabel", "Web Registrations:", this);
    wListLabel_ = MakeLabel("wListLabel", "Students in Roster:", this);
    wWebList_ = MakeList("wWebList", this);
    QPalette yellow = wWebList_->palette();
    yellow.setColor(QPalette::Base, kYellowBox);
    wWebList_->setPalette(yellow);
    wList_ = MakeList("wList", this);
    wSync_ = MakeButton("wSync", "Continue", this);
    wAccept_ = MakeButton("wAccept", "Accept", this);
    wIgnore_ = MakeButton("wIgnore", "Ignore", this);
    wCancel_ = MakeButton("wCancel", "Cancel", this);

    connect(wSync_, &QPushButton::clicked, this, [this] { wSync_Click(); });
    connect(wAccept_, &QPushButton::clicked, this, [this] { wAccept_Click(); });
    connect(wIgnore_, &QPushButton::clicked, this, [this] { wIgnore_Click(); });
    connect(wCancel_, &QPushButton::clicked, this, [this] { wCancel_Click(); });
    connect(wWebList_, &QListWidget::itemClicked, this, [this] { wWebList_Click(); });

    FormLoad();
}

WebSyncDialog::~WebSyncDialog() {
    // A request still running would answer a dialog that is gone.
    if (fetching_ && http_ != nullptr) http_->Cancel();
    if (http_ != nullptr) http_->CloseIdleConnections();
}

void WebSyncDialog::FormLoad() {
    sync_.Load();
    SetStage(Stage::Welcome);
    progressCounter_ = 1;
    BlnCancel = false;
    // The picture fills the window's inner area, behind every control.
    image1_->setGeometry(0, 0, width(), height());
    image1_->lower();
}

// ---------------------------------------------------------------------------------------------
// Stages

void WebSyncDialog::SetNote(const std::string& text) {
    static_cast<FittingLabel*>(wNote_)->SetFittedText(Shown(text));
}

void WebSyncDialog::ShowProgressLine(const std::string& text) {
    // While the walk runs on its own, the line is drawn at most once a slice, with the text of
    // that moment: no screen shows a thousand numbers a second, and setting each (which has the
    // window lay itself out again) and drawing it would cost the walk more than its lookups. A
    // remote that waits for the user's choice shows its line at once.
    const bool running = walking_ && !awaitingChoice_ && !(stage_ == Stage::Verify && !automaticAccept_);
    if (running && progressDrawn_.isValid() && progressDrawn_.elapsed() < kWalkSliceMs) {
        progressDue_ = Shown(text);
        if (!progressDrawQueued_) {
            progressDrawQueued_ = true;
            QTimer::singleShot(kWalkSliceMs, this, [this] {
                progressDrawQueued_ = false;
                DrawProgressLine();
            });
        }
    } else {
        progressDue_ = Shown(text);
        DrawProgressLine();
    }
    wWhich_->show();
}

void WebSyncDialog::DrawProgressLine() {
    // The line takes the text of this moment.
    if (progressDue_) static_cast<FittingLabel*>(wWhich_)->SetFittedText(*std::exchange(progressDue_, std::nullopt));
    progressDrawn_.start();
}

void WebSyncDialog::SetStage(Stage stage) {
    const bool changed = stage != stage_;
    stage_ = stage;
    // A new stage is drawn whole, its progress line too.
    if (changed) DrawProgressLine();
    wWebList_->hide();
    wWebListLabel_->hide();

    std::string note;
    bool progress = false;
    bool lists = false;
    QString cancelCaption = QStringLiteral("Cancel");
    automaticAccept_ = false;

    switch (stage) {
    case Stage::Welcome:
        sync_.ResetForWelcome();
        note = WelcomeText(sync_.HostURL, sync_.ServiceBase);
        wSync_->show();
        wSync_->setEnabled(true);
        wSync_->setDefault(true);
        wAccept_->hide();
        wIgnore_->hide();
        break;
    case Stage::Synchronizing:
        note = kCommunicatingText;
        wSync_->show();
        wSync_->setEnabled(false);
        wAccept_->hide();
        wIgnore_->hide();
        progress = true;
        break;
    case Stage::Verify: {
        FillWebList();
        note = VerifyText(course_.Students[static_cast<std::size_t>(sync_.WebSyncRow)].StudentID);
        wList_->clear();
        const std::vector<WebSyncCandidate> candidates = sync_.FillRosterCandidates();
        for (const WebSyncCandidate& candidate : candidates) {
            auto* item = new QListWidgetItem(FromCp1252(candidate.Label), wList_);
            item->setData(Qt::UserRole, candidate.RosterIndex);
        }
        if (wList_->count() > 0) wList_->setCurrentRow(0);
        wSync_->hide();
        wAccept_->show();
        wAccept_->setEnabled(true);
        wIgnore_->show();
        wIgnore_->setEnabled(true);
        wAccept_->setDefault(true);
        progress = true;
        lists = true;
        automaticAccept_ = sync_.IsAutomaticAccept(candidates);
        break;
    }
    case Stage::Confirming:
        note = kConfirmingText;
        wSync_->hide();
        wAccept_->hide();
        wIgnore_->hide();
        break;
    case Stage::Done:
        // The sync's lookups are over: its kept connections go.
        if (http_ != nullptr) http_->CloseIdleConnections();
        note = DoneText(sync_.WebUpdateCount, sync_.OpenedConflictFile, sync_.ConflictLogFailure(),
                        sync_.UnreachableCount(), sync_.LookupCount());
        wSync_->hide();
        wAccept_->hide();
        wIgnore_->hide();
        cancelCaption = QStringLiteral("Done");
        wCancel_->setDefault(true);
        break;
    }

    if (progress) {
        ShowProgressLine(ProgressText(progressCounter_, course_.StudentCount));
        ++progressCounter_;
    } else if (stage != Stage::Confirming) {
        wWhich_->hide();
    }
    SetNote(note);
    // Cancel stays usable in every stage, also while the walk runs.
    wCancel_->setText(cancelCaption);
    wCancel_->setEnabled(true);
    wList_->setVisible(lists);
    wListLabel_->setVisible(lists);
    if (lists) wList_->setFocus();
    // The whole window is repainted for a new stage; a stage shown again (the next row of the
    // walk) repaints only the texts that changed.
    if (changed) update();
}

void WebSyncDialog::FillWebList() {
    wWebList_->clear();
    for (const std::string& label : sync_.MatchedRegistrationLabels()) wWebList_->addItem(FromCp1252(label));
    wWebList_->clearSelection();
    wWebList_->setCurrentRow(-1);
    wWebList_->show();
    wWebListLabel_->show();
}

// ---------------------------------------------------------------------------------------------
// The walk

void WebSyncDialog::ProcessNextRow() {
    continuing_ = false;
    if (!walking_ || inWalk_ || fetching_) return;
    inWalk_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inWalk_};

    QElapsedTimer slice;
    slice.start();
    while (walking_) {
        switch (sync_.Next()) {
        case WebSyncStep::Synchronizing:
            SetStage(Stage::Synchronizing);
            break;
        case WebSyncStep::Fetch:
            StartFetch();
            if (fetching_) return;
            break;  // answered at once: go on
        case WebSyncStep::Verify:
            SetStage(Stage::Verify);
            if (!automaticAccept_) {
                awaitingChoice_ = true;
                return;
            }
            AcceptSelected();
            // The choice is made: until the walk shows its next stage, the buttons of this one
            // take no click.
            wAccept_->setEnabled(false);
            wIgnore_->setEnabled(false);
            break;
        case WebSyncStep::Confirming:
            SetStage(Stage::Confirming);
            break;
        case WebSyncStep::Checking: {
            const int k = sync_.CheckingIndex();
            ShowProgressLine(CheckingText(course_.Registrations[static_cast<std::size_t>(k)].RemoteID, k,
                                          course_.RegistrationCount));
            break;
        }
        case WebSyncStep::Done:
            walking_ = false;
            SetStage(Stage::Done);
            return;
        }
        if (slice.elapsed() >= kWalkSliceMs) {
            // Let the window repaint and take a Cancel before the walk goes on.
            continuing_ = true;
            QTimer::singleShot(0, this, [this] { ProcessNextRow(); });
            return;
        }
    }
}

void WebSyncDialog::StartFetch() {
    if (http_ == nullptr) {
        sync_.FinishRegistrationFetch({}, FetchOutcome::Unreachable);
        return;
    }
    fetching_ = true;
    const unsigned serial = ++fetchSerial_;
    const QPointer<WebSyncDialog> self(this);
    http_->Start(sync_.PendingURL(), sync_.PendingLimit(), [self, serial](const HttpResult& result) {
        if (!self || serial != self->fetchSerial_ || !self->fetching_) return;
        self->fetching_ = false;
        if (!self->walking_) return;
        const FetchOutcome outcome = result.outcome == HttpOutcome::Ok         ? FetchOutcome::Answered
                                     : result.outcome == HttpOutcome::TooLarge ? FetchOutcome::TooLarge
                                                                               : FetchOutcome::Unreachable;
        self->sync_.FinishRegistrationFetch(result.body, outcome);
        self->ProcessNextRow();
    });
}

void WebSyncDialog::AcceptSelected() {
    QListWidgetItem* selected = wList_->currentItem();
    if (selected == nullptr || !selected->isSelected()) return;
    // A refused accept (the registration list is full) has been reported; the remote is passed.
    sync_.AcceptWebRegistration(selected->data(Qt::UserRole).toInt(), sync_.WebSyncRow);
}

void WebSyncDialog::EndWalk() {
    walking_ = false;
    awaitingChoice_ = false;
    if (fetching_) {
        fetching_ = false;
        ++fetchSerial_;
        if (http_ != nullptr) http_->Cancel();
    }
    if (http_ != nullptr) http_->CloseIdleConnections();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void WebSyncDialog::wSync_Click() {
    if (walking_) return;
    walking_ = true;
    awaitingChoice_ = false;
    sync_.StartWalk();
    // Every sync asks the system's proxy settings anew, then keeps its connections for its
    // lookups.
    if (http_ != nullptr) http_->CloseIdleConnections();
    ProcessNextRow();
}

void WebSyncDialog::wAccept_Click() {
    if (!awaitingChoice_) return;
    BlnCancel = false;
    QListWidgetItem* selected = wList_->currentItem();
    // Without a chosen student the dialog stays on this remote.
    if (selected == nullptr || !selected->isSelected()) return;
    awaitingChoice_ = false;
    AcceptSelected();
    ProcessNextRow();
}

void WebSyncDialog::wIgnore_Click() {
    if (!awaitingChoice_) return;
    BlnCancel = false;
    awaitingChoice_ = false;
    ProcessNextRow();
}

void WebSyncDialog::wCancel_Click() {
    BlnCancel = UpperCase(Trim(ToCp1252(wCancel_->text()))) == "CANCEL";
    EndWalk();
    // Conflicts found before the Cancel are kept in the log, as they would have been had each
    // been written when found.
    sync_.FlushConflictLog();
    // A cancelled sync leaves the registrations as they were when the dialog opened.
    if (BlnCancel) sync_.RestoreRegistrations();
    QDialog::done(BlnCancel ? QDialog::Rejected : QDialog::Accepted);
    SetStage(Stage::Welcome);
}

void WebSyncDialog::wWebList_Click() {
    // The web list is for reading only.
    wWebList_->clearSelection();
    wWebList_->setCurrentRow(-1);
    wList_->setFocus();
}

void WebSyncDialog::reject() { wCancel_Click(); }

QStringList WebSyncDialog::NoteLines() const { return static_cast<const FittingLabel*>(wNote_)->Lines(); }

bool WebSyncDialog::TextsFit() const {
    const auto* note = static_cast<const FittingLabel*>(wNote_);
    const auto* which = static_cast<const FittingLabel*>(wWhich_);
    return note->Fits() && which->Fits();
}

}  // namespace velmora
