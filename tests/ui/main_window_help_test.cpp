// The help overlay and the hover feedback of the grid.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/ui/main_window_fixture.h"
#include "ui/ContinuedCaption.h"

namespace velmora::test {
namespace {

void MoveMouseOver(QWidget* widget) {
    const QPointF at(3, 3);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

bool Underlined(const OpenWindow& w, const QString& name) { return w.Label(name)->font().underline(); }

QString BaseName(const QString& objectName) {
    const int underscore = objectName.lastIndexOf('_');
    return underscore < 0 ? objectName : objectName.left(underscore);
}

TEST(MainWindowHelp, OverlaySwitchesControlsAndBack) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);  // two sessions: columns 3 and 4 are switched off, so is the session bar
        w.Open(layout);
        QWidget* overlay = w.Find<QWidget>("PicHelp");
        ASSERT_TRUE(overlay->isHidden());
        QList<QWidget*> all;
        for (QWidget* c : w.window->findChildren<QWidget*>())
            if (c->parentWidget() == w.window.get() || c->parentWidget() == overlay) all.push_back(c);

        w.Find<QPushButton>("cmdHelp")->click();
        EXPECT_FALSE(overlay->isHidden());
        for (QWidget* c : all) {
            const QString base = BaseName(c->objectName());
            const std::string name = c->objectName().toStdString();
            if (base == "cmdEdit" || base == "chkExport" || base == "lblSession") {
                // Only the unused columns' headers, ticks and buttons were off.
                const int index = c->objectName().section('_', 1).toInt();
                const bool off = base == "lblSession" ? index == 14 || index == 21 : index >= 2;
                EXPECT_EQ(c->isEnabled(), !off) << name << " keeps its state";
            } else {
                const bool on = base == "cmdHelp" || base == "PicHelp" || base == "cmdExit" ||
                                base == "CmdExitApp" || base == "LblHelpCaption" || base == "lblExit";
                EXPECT_EQ(c->isEnabled(), on) << name;
            }
        }
        EXPECT_TRUE(w.Label("LblHelpCaption_0")->text().contains(
            layout == MainLayout::Normal ? "appear in your Roster file," : "appear in your Roster.txt file,"));

        // The exits still work over the overlay.
        w.Find<QToolButton>("cmdExit")->click();
        EXPECT_EQ(w.quit.quits, 1);

        w.Find<QPushButton>("cmdHelp")->click();
        EXPECT_TRUE(overlay->isHidden());
        for (QWidget* c : all) {
            const QString base = BaseName(c->objectName());
            if (base == "cmdEdit" || base == "chkExport" || base == "lblSession") continue;
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        }
        EXPECT_FALSE(w.Find<QPushButton>("cmdEdit_2")->isEnabled());
        EXPECT_FALSE(w.Label("lblSession_14")->isEnabled());
        // The session bar is back on but cannot leave its 0..0 range.
        EXPECT_TRUE(w.Sessions()->isEnabled());
        w.Sessions()->setValue(2);
        EXPECT_EQ(w.window->PageNo(), 0);
        EXPECT_EQ(w.Sessions()->minimum(), 0);
        // The next redraw switches it off again.
        w.Find<QComboBox>("cmbDisplayName")->setCurrentIndex(0);
        EXPECT_FALSE(w.Sessions()->isEnabled());
    }
}

TEST(MainWindowHelp, HoverFeedback) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::Normal);
    FakeCursor& cursor = w.tc.cursor;
    // Row 2 (S200) is absent from session 2: cell lblSession_9; lblSession_2 holds 0.
    ASSERT_EQ(w.Text("lblSession_9"), QStringLiteral("Ab"));

    MoveMouseOver(w.Label("lblSession_9"));
    EXPECT_EQ(cursor.shape, CursorShape::Hand);
    EXPECT_TRUE(Underlined(w, "lblSession_9"));
    EXPECT_EQ(w.Label("lblSession_9")->toolTip(), QStringLiteral("Absent"));

    // To a cell with points: the absent cell's marks go, the hand stays.
    MoveMouseOver(w.Label("lblSession_2"));
    EXPECT_FALSE(Underlined(w, "lblSession_9"));
    EXPECT_EQ(w.Label("lblSession_9")->toolTip(), QString());
    EXPECT_FALSE(Underlined(w, "lblSession_2"));
    EXPECT_EQ(w.Label("lblSession_2")->toolTip(), QString());
    EXPECT_EQ(cursor.shape, CursorShape::Hand);

    // A header: underline, no tooltip. A name: underline and hand.
    cursor.shape = CursorShape::Arrow;
    MoveMouseOver(w.Label("lblSession_7"));
    EXPECT_TRUE(Underlined(w, "lblSession_7"));
    EXPECT_EQ(w.Label("lblSession_7")->toolTip(), QString());
    EXPECT_EQ(cursor.shape, CursorShape::Hand);
    MoveMouseOver(w.Label("lblStudentName_3"));
    EXPECT_TRUE(Underlined(w, "lblStudentName_3"));
    EXPECT_TRUE(Underlined(w, "lblSession_7"));  // only the background or another session label clears it

    // The background takes everything away and sets the arrow.
    MoveMouseOver(w.Find<QWidget>("Image1"));
    EXPECT_EQ(cursor.shape, CursorShape::Arrow);
    EXPECT_FALSE(Underlined(w, "lblSession_7"));
    EXPECT_FALSE(Underlined(w, "lblStudentName_3"));

    // A disabled header passes the move on to the window: same as the background.
    MoveMouseOver(w.Label("lblSession_9"));
    ASSERT_FALSE(w.Label("lblSession_14")->isEnabled());
    MoveMouseOver(w.Label("lblSession_14"));
    EXPECT_EQ(cursor.shape, CursorShape::Arrow);
    EXPECT_FALSE(Underlined(w, "lblSession_9"));
}

TEST(MainWindowHelp, HoverOverTheWindowInTheHighDpiLayout) {
    OpenWindow w;
    WriteSmallCourse(w.tc);
    w.Open(MainLayout::HighDpi);
    MoveMouseOver(w.Label("lblStudentName_1"));
    EXPECT_EQ(w.tc.cursor.shape, CursorShape::Hand);
    MoveMouseOver(w.window.get());
    EXPECT_EQ(w.tc.cursor.shape, CursorShape::Arrow);
    EXPECT_FALSE(Underlined(w, "lblStudentName_1"));
}

TEST(MainWindowHelp, EmptyCourseCannotOpenTheOverlay) {
    OpenWindow w;
    w.Open(MainLayout::Normal);
    EXPECT_FALSE(w.Find<QPushButton>("cmdHelp")->isEnabled());
    w.Find<QPushButton>("cmdHelp")->click();  // a disabled button does not click
    EXPECT_TRUE(w.Find<QWidget>("PicHelp")->isHidden());
}

// True when some pixel of the area (in the widget's coordinates; a screen with more pixels to the
// inch grabs more of them for each) is much darker than the overlay's light background: text.
bool HasInk(const QImage& image, const QRect& area) {
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

TEST(MainWindowHelp, TheTwoHalvesOfASentenceReadAsOne) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        OpenWindow w;
        WriteSmallCourse(w.tc);
        w.Open(layout);
        w.Find<QPushButton>("cmdHelp")->click();
        QLabel* start = w.Label("LblHelpCaption_13");
        auto* rest = dynamic_cast<ContinuedCaption*>(w.Label("LblHelpCaption_14"));
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(start->text(), QStringLiteral("Before using this "));
        EXPECT_TRUE(rest->text().startsWith(QStringLiteral("feature you will need to confirm")));

        // Both start on one line, in one font; the second carries on where the first ends.
        EXPECT_EQ(start->font(), rest->font());
        EXPECT_EQ(start->geometry().topLeft(), rest->geometry().topLeft());
        const QFontMetrics fm(start->font(), start);
        const int startWidth = fm.horizontalAdvance(start->text());
        EXPECT_EQ(rest->FirstLineIndent(), startWidth);
        EXPECT_GE(start->width(), startWidth);
        EXPECT_LT(start->height(), 2 * fm.lineSpacing());
        EXPECT_GE(rest->height(), rest->heightForWidth(rest->width()));
        EXPECT_GT(rest->heightForWidth(rest->width()), fm.lineSpacing());  // it goes on below

        // Drawn: nothing under the first half, text right after it and on the next line.
        const QImage image = rest->grab().toImage();
        const int line = fm.lineSpacing();
        EXPECT_FALSE(HasInk(image, QRect(0, 0, startWidth - 2, line)));
        EXPECT_TRUE(HasInk(image, QRect(startWidth, 0, 40, line)));
        EXPECT_TRUE(HasInk(image, QRect(0, line, 40, line)));

        // The next caption starts below the paragraph.
        EXPECT_GE(w.Label("LblHelpCaption_15")->geometry().top(), rest->geometry().bottom());
        EXPECT_TRUE(w.Find<QWidget>("PicHelp")->rect().contains(rest->geometry()));
    }
}

}  // namespace
}  // namespace velmora::test
