// The report summary window: where the pages are, the three links that open the term pages in
// the browser, their hover feedback, "Close", and every text fitting its box.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <filesystem>
#include <gtest/gtest.h>

#include "reports/ui/FrmReportSummay.h"
#include "tests/support/Fakes.h"
#include "tests/support/SansFonts.h"
#include "tests/support/UiFakes.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

void Send(QWidget* target, QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
    const QPointF at(3, 3);
    QMouseEvent event(type, at, target->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target) {
    Send(target, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(target, QEvent::MouseButtonRelease, Qt::LeftButton);
}

struct SummaryWindow {
    SummaryWindow() {
        folder = tc.dir.path() / "Phys 101";
        fs::create_directories(folder / "Reports");
        tc.course.CoursePath = folder;
    }
    TestCourse tc;
    FakeLauncher launcher;
    fs::path folder;
};

TEST(ReportSummary, TellsWhereThePagesAreOnItsCreamBackground) {
    SummaryWindow s;
    FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
    EXPECT_EQ(window.objectName(), QStringLiteral("FrmReportSummay"));
    const QString text = window.lblFolder()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("You have now generated (or updated, if you have used this function "
                                               "before) two HTML reports containing your class polling data.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Contact support@velmora.example for more detailed instructions.")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("You may access these reports from your  '") +
                              QString::fromStdString(s.folder.string()) + QStringLiteral("'  Folder")))
        << text.toStdString();
    EXPECT_EQ(window.lblFolder()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(255, 254, 230));
    EXPECT_EQ(window.LinkLabel(1)->toolTip(),
              QStringLiteral("Click Once to View Term / Session Summary and Review Report"));
    EXPECT_EQ(window.LinkLabel(3)->text(), QStringLiteral("Cumulative Student Scores,"));
    EXPECT_TRUE(window.LinkLabel(2)->font().underline());
}

TEST(ReportSummary, EachLinkOpensItsPageAsOneArgument) {
    SummaryWindow s;
    // The voting page is found whatever the case of its name; a missing page is still asked for.
    WriteBytes(s.folder / "Student Voting Data.html", "page");
    WriteBytes(s.folder / "Term_Session Summary and Review.html", "page");
    FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
    window.show();

    Click(window.LinkLabel(1));
    Click(window.LinkLabel(2));
    Click(window.LinkLabel(3));
    Click(window.LinkLabel(3));  // each click opens the page again

    ASSERT_EQ(s.launcher.pages.size(), 4u);
    EXPECT_EQ(s.launcher.pages[0], s.folder / "Term_Session Summary and Review.html");
    EXPECT_EQ(s.launcher.pages[1], s.folder / "Student Voting Data.html");
    EXPECT_EQ(s.launcher.pages[2], s.folder / "Reports" / "StudentTermReport.html");
    EXPECT_EQ(s.launcher.pages[3], s.launcher.pages[2]);
    EXPECT_TRUE(window.isVisible());  // a page that does not exist changes nothing here
}

TEST(ReportSummary, HoverEmphasisesOneLinkAndTheWindowClearsIt) {
    SummaryWindow s;
    FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
    window.show();
    const auto bold = [&](int link) { return window.LinkLabel(link)->font().bold(); };

    Send(window.LinkLabel(1), QEvent::MouseMove);
    EXPECT_TRUE(bold(1));
    EXPECT_EQ(s.tc.cursor.shape, CursorShape::Hand);

    Send(window.LinkLabel(2), QEvent::MouseMove);
    EXPECT_TRUE(bold(2));
    EXPECT_EQ(s.tc.cursor.shape, CursorShape::Hand);

    Send(&window, QEvent::MouseMove);
    EXPECT_FALSE(bold(1) || bold(2) || bold(3));
    EXPECT_EQ(s.tc.cursor.shape, CursorShape::Arrow);

    // A click first clears the emphasis of all three links.
    Send(window.LinkLabel(1), QEvent::MouseMove);
    Send(window.LinkLabel(3), QEvent::MouseMove);
    Click(window.LinkLabel(3));
    EXPECT_FALSE(bold(1) || bold(2) || bold(3));
    EXPECT_EQ(s.tc.cursor.shape, CursorShape::Arrow);
}

TEST(ReportSummary, CloseEndsTheModalWindowAndLeavesThePages) {
    SummaryWindow s;
    WriteBytes(s.folder / "Reports" / "StudentTermReport.html", "page");
    FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
    QMetaObject::invokeMethod(window.CloseButton(), "click", Qt::QueuedConnection);
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(s.launcher.pages.empty());
    EXPECT_EQ(ReadBytes(s.folder / "Reports" / "StudentTermReport.html"), "page");
}

// Every text fits its label, with the normal font and with the larger one of a 120-DPI screen,
// also a link while it is emphasised.
TEST(ReportSummary, EveryTextFitsItsBoxAtBothSizes) {
    const QFont normal = QApplication::font();
    for (double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        SummaryWindow s;
        s.folder = s.tc.dir.path() / "A rather long course folder name for Marine Biology 101";
        s.tc.course.CoursePath = s.folder;
        FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
        window.show();
        for (int link = 1; link <= 3; ++link) Send(window.LinkLabel(link), QEvent::MouseMove);
        window.layout()->activate();
        for (QLabel* label : window.findChildren<QLabel*>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            const QRect box = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
            } else {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), box.width());
                EXPECT_LE(label->fontMetrics().height(), box.height());
            }
            EXPECT_TRUE(window.rect().contains(label->geometry()));
        }
    }
    QApplication::setFont(normal);
}

// A folder whose name alone is longer than a line: the text wraps inside the name, so all of it
// shows (wrapped only between words, the name ran past the label's edge and was cut); in the
// system's font and in each other common sans font installed here.
TEST(ReportSummary, AFolderNameLongerThanALineShowsWhole) {
    for (const QString& family : SansFamiliesHere()) {
        SCOPED_TRACE(FamilyName(family));
        ApplicationFontFamily font(family);
        SummaryWindow s;
        s.folder =
            s.tc.dir.path() / ("Coastal_Ecology_214_Fall_2024_Section_02_Tuesday_Thursday_"
                               "Lecture_Hall_B_Instructor_Copy_Final_Version_with_the_Lab_"
                               "Groups_and_the_Teaching_Assistants_Notes_for_the_Spring_Review");
        s.tc.course.CoursePath = s.folder;
        FrmReportSummay window(s.tc.course, &s.launcher, &s.tc.cursor);
        window.show();
        window.layout()->activate();
        QLabel* folder = window.lblFolder();
        EXPECT_TRUE(folder->text().endsWith(QString::fromStdString(s.folder.string()) +
                                            QStringLiteral("'  Folder")));

        QTextDocument whole;
        whole.setDocumentMargin(0);
        whole.setDefaultFont(folder->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        whole.setDefaultTextOption(option);
        whole.setPlainText(folder->text());
        whole.setTextWidth(folder->contentsRect().width());
        EXPECT_LE(whole.idealWidth(), folder->contentsRect().width());
        // The lines it wraps into stand at least one line pitch apart, and the last one's letters,
        // down to their descent, end inside the label (the document's own height rounds each line
        // up to a whole pixel, more than a font with fractional metrics takes; a font with a
        // negative leading has lines closer than their letters reach, so a count of lines times
        // the pitch falls short of the last line's descent).
        const QFontMetricsF fm(folder->font());
        const int lines = whole.firstBlock().layout()->lineCount();
        EXPECT_GT(lines, 1);
        EXPECT_LE((lines - 1) * fm.lineSpacing() + fm.ascent() + fm.descent(),
                  folder->contentsRect().height());
        EXPECT_TRUE(window.rect().contains(folder->geometry()));

        // And the label draws all of it: as much ink as the whole text wrapped the same way (a
        // name cut at the label's edge leaves part of its letters out).
        const auto ink = [](const QImage& image) {
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            return dark;
        };
        QImage expected(folder->contentsRect().size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            whole.drawContents(&painter);
        }
        const int drawn = ink(folder->grab(folder->contentsRect()).toImage());
        EXPECT_GE(drawn, ink(expected) * 99 / 100);
    }
}

}  // namespace
}  // namespace velmora::test
