/*
 * Builds the modal course chooser of a "DEBUG" start and runs it from ChooseCourseIfDebug. The
 * constructor lays out a drawn picture, the course list and two buttons, then fills the list; each
 * item keeps the folder name's own bytes under kItemBytesRole, and every later lookup uses those
 * instead of the shown text. On the first non-spontaneous show FormActivate moves the selection to
 * the item saved in Options.csv. Open saves the item, sets course_.CoursePath and creates its
 * folders before accepting, while Exit and the close box go through quit_ and Esc is swallowed.
 */
#include "core/ui/CourseListDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#include "core/Files.h"
#include "core/Startup.h"
#include "core/Text.h"
#include "platform/qt/QtText.h"

namespace velmora {

namespace {

constexpr int kItemBytesRole = Qt::UserRole;

// Reads back the bytes stored by FillCourseList, not the shown text, which comes from decoding the
// name.
std::string ItemBytes(const QListWidgetItem& item) {
    return item.data(kItemBytesRole).toByteArray().toStdString();
}

// A handheld remote with its five answer keys on a soft blue field.
QPixmap ChooserPicture(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient field(0, 0, 0, height);
    field.setColorAt(0, QColor(214, 230, 245));
    field.setColorAt(1, QColor(120, 160, 205));
    painter.fillRect(pixmap.rect(), field);

    // The body fills the middle 30% of the width; for the 160 x 280 picture it starts at x 56, y
    // 33.6 and is 48 by 212.8.
    const QRectF body(width * 0.35, height * 0.12, width * 0.30, height * 0.76);
    painter.setPen(QPen(QColor(40, 50, 70), 2));
    painter.setBrush(QColor(60, 70, 90));
    painter.drawRoundedRect(body, 12, 12);
    painter.setBrush(QColor(150, 220, 150));
    painter.drawRect(QRectF(body.left() + 8, body.top() + 10, body.width() - 16, body.height() * 0.18));

    const char* keys = "ABCDE";
    const qreal key = body.width() * 0.28;
    for (int i = 0; i < 5; ++i) {
        // Keys sit in two columns, even indexes left and odd right, one row per pair (i / 2), rows
        // 1.25 key widths apart; the fifth key, alone in its row, is centred. For a 48-wide body
        // each key is 13.44 across.
        const qreal x = body.left() + (i % 2 == 0 ? body.width() * 0.18 : body.width() * 0.54);
        const qreal y = body.top() + body.height() * 0.36 + (i / 2) * key * 1.25;
        const QRectF keyRect(i == 4 ? body.center().x() - key / 2 : x, y, key, key);
        painter.setBrush(QColor(235, 235, 240));
        painter.drawEllipse(keyRect);
        painter.drawText(keyRect, Qt::AlignCenter, QString(QChar::fromLatin1(keys[i])));
    }
    return pixmap;
}

}  // namespace

CourseListDialog::CourseListDialog(Course& course, AppQuit& quit, QWidget* parent)
    : QDialog(parent),
      course_(course),
      quit_(quit),
      lstCourses_(new QListWidget(this)),
      cmdSetAndStart_(new QPushButton(QStringLiteral("&Open Velmora"), this)),
      cmdExit_(new QPushButton(QStringLiteral("&Exit"), this)) {
    setObjectName(QStringLiteral("frmCourseList"));
    setWindowTitle(QStringLiteral("Welcome to Velmora"));
    setModal(true);
    setFixedSize(460, 300);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(10, 10, 160, 280);
    picture->setPixmap(ChooserPicture(160, 280));

    auto* label = new QLabel(QStringLiteral("Choose your course:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(185, 10, 265, 20);

    lstCourses_->setObjectName(QStringLiteral("lstCourses"));
    lstCourses_->setGeometry(185, 35, 265, 205);
    lstCourses_->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdSetAndStart_->setObjectName(QStringLiteral("cmdSetAndStart"));
    cmdSetAndStart_->setGeometry(185, 255, 150, 32);
    cmdSetAndStart_->setDefault(true);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setGeometry(350, 255, 100, 32);
    // Exit does not become the default button when it takes focus, so Enter keeps going to Open.
    cmdExit_->setAutoDefault(false);

    // Open goes on with the selected course: it is usable exactly while one is selected.
    connect(lstCourses_, &QListWidget::itemSelectionChanged, this, [this] {
        cmdSetAndStart_->setEnabled(!lstCourses_->selectedItems().isEmpty());
    });
    connect(cmdSetAndStart_, &QPushButton::clicked, this, [this] { cmdSetAndStart_Click(); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // The list is full before the first show, when FormActivate looks for the saved item in it.
    FillCourseList();
}

std::filesystem::path CourseListDialog::ClassesFolder() const {
    return velmora::ClassesFolder(course_.ProgramFolder);
}

void CourseListDialog::FillCourseList() {
    lstCourses_->clear();
    for (const std::string& item : CourseListItems(ClassesFolder())) {
        // Shown as the file system names the folder; the item keeps the name's own bytes, which
        // Options.csv and the course folder are built from.
        auto* entry = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(item)));
        entry->setData(kItemBytesRole, QByteArray::fromStdString(item));
        lstCourses_->addItem(entry);
    }
    // The first course starts chosen (the remembered one replaces it when shown), so the item
    // that looks chosen is always the one Open opens.
    if (lstCourses_->count() > 0) lstCourses_->setCurrentRow(0);
    // Needed for an empty list, where nothing is selected and no selection signal would set Open's
    // state.
    cmdSetAndStart_->setEnabled(!lstCourses_->selectedItems().isEmpty());
}

// A blank saved text leaves the first row chosen, and no match leaves the selection as it was. The
// saved text is the whole item, so a saved "Math (*)" no longer matches once web voting is off and
// the item reads "Math".
void CourseListDialog::FormActivate() {
    const std::string saved = LoadSelectedCourse(ClassesFolder());
    if (Trim(saved).empty()) return;
    for (int i = 0; i < lstCourses_->count(); ++i) {
        if (IsSameText(ItemBytes(*lstCourses_->item(i)), saved)) {
            lstCourses_->setCurrentRow(i);
            return;
        }
    }
}

void CourseListDialog::cmdSetAndStart_Click() {
    QListWidgetItem* selected = lstCourses_->currentItem();
    // Without a chosen course there is no folder to open (Open is disabled then).
    if (selected == nullptr || !selected->isSelected()) return;
    const std::string item = ItemBytes(*selected);
    SaveSelectedCourse(ClassesFolder(), item);
    // The folder comes from the item with "(*)" removed, so "Math (*)" opens the Math folder.
    course_.CoursePath = CourseFolderForItem(ClassesFolder(), item);
    // A folder already there in another letter case is the course's own: no second one.
    EnsureCourseFolders(course_.CoursePath);
    // accept ends exec with Accepted, which ChooseCourseIfDebug turns into true.
    accept();
}

void CourseListDialog::cmdExit_Click() { quit_.Quit(); }

// Esc calls reject; leaving it empty keeps the dialog open without quitting.
void CourseListDialog::reject() {}

void CourseListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // running FormActivate only on the program's own show keeps the user's choice from being reset
    // to the saved one.
    if (!event->spontaneous()) FormActivate();
}

void CourseListDialog::closeEvent(QCloseEvent* event) {
    // The event is ignored so the dialog does not close itself; ending the program is left to
    // quit_.
    event->ignore();
    quit_.Quit();
}

std::string CommandLineText(const QStringList& arguments) {
    // mid(1) drops the program path; for the arguments prog and debug the text is "debug".
    return ToCp1252(arguments.mid(1).join(QLatin1Char(' ')));
}

bool ChooseCourseIfDebug(Course& course, std::string_view commandLine, AppQuit& quit) {
    // Without a DEBUG command line the course is left as the caller set it and start-up goes on.
    if (!IsDebugCommandLine(commandLine)) return true;
    // The Classes folder is made before the chooser so it has a folder to list.
    EnsureFolder(ClassesFolder(course.ProgramFolder));
    CourseListDialog chooser(course, quit);
    // Only Open calls accept, since reject is empty and closing is ignored, so true means
    // course.CoursePath was set.
    return chooser.exec() == QDialog::Accepted;
}

}  // namespace velmora
