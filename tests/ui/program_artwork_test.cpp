// The program's drawn artwork: every icon size is drawn, the logo fills the size asked for.
#include <QImage>
#include <gtest/gtest.h>

#include "ui/ProgramArtwork.h"

namespace {

bool HasVisiblePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

}  // namespace

TEST(ProgramArtwork, IconsAreDrawnAtSmallAndLargeSizes) {
    for (const QIcon& icon : {velmora::SpectaclesIcon(), velmora::ProgramIcon()}) {
        ASSERT_FALSE(icon.isNull());
        for (int size : {16, 32, 256}) {
            SCOPED_TRACE(size);
            // The size on the screen; a screen with more pixels to the inch draws it with more.
            const QPixmap pixmap = icon.pixmap(size, size);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size, size));
            EXPECT_TRUE(HasVisiblePixels(pixmap.toImage()));
        }
    }
}

TEST(ProgramArtwork, LogoTakesTheRequestedSize) {
    struct Case {
        QSize asked;
        QSize expected;
    };
    const Case cases[] = {
        {{240, 60}, {240, 60}},
        {{60, 240}, {60, 240}},  // taller than wide
        {{3, 2}, {3, 2}},
        {{0, 0}, {1, 1}},        // an empty size still gives a usable pixmap
        {{-5, 10}, {1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        const QPixmap logo = velmora::ProgramLogo(c.asked);
        EXPECT_EQ(logo.size(), c.expected);
    }
    EXPECT_TRUE(HasVisiblePixels(velmora::ProgramLogo(QSize(240, 60)).toImage()));
}
