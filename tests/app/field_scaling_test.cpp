#include "app/field_scaling.h"

#include <QRect>
#include <gtest/gtest.h>
#include <set>

namespace vintor {
namespace {

struct ScreenCase {
    const char* name;
    QSize screen;
    QRect shown;
    bool crisp;
};

/// Field pixels named by the menu's hot boxes: a corner of each and its middle.
constexpr QPoint fieldPoints[] = {{0, 0},     {799, 599}, {351, 296}, {451, 319},
                                  {400, 307}, {366, 321}, {434, 379}, {45, 580}};

// Catches a field scaled by a factor that does not fit or is not the largest, an off-centre
// field, a smooth fit where a whole factor fits, and a whole factor below 2 on a large screen.
TEST(FieldScaling, TheLargestWholeFactorCentredElseASmoothFit) {
    const ScreenCase cases[] = {
        {"a window of the field's size", {800, 600}, {0, 0, 800, 600}, true},
        {"twice the field", {1600, 1200}, {0, 0, 1600, 1200}, true},
        {"1920 x 1200, factor 2", {1920, 1200}, {160, 0, 1600, 1200}, true},
        {"3840 x 2160, factor 3", {3840, 2160}, {720, 180, 2400, 1800}, true},
        {"1920 x 1080, fitted", {1920, 1080}, {240, 0, 1440, 1080}, false},
        {"1366 x 768, fitted", {1366, 768}, {171, 0, 1024, 768}, false},
    };
    for (const ScreenCase& c : cases) {
        const FieldScaling scaling = FieldScaling::fit(c.screen);
        EXPECT_EQ(scaling.shown(), c.shown) << c.name;
        EXPECT_EQ(scaling.crisp(), c.crisp) << c.name;
    }
}

// Catches a pointer that lands a pixel off in any scale: every screen pixel of a whole factor's
// square maps back to its field pixel, every field pixel is reachable, and a pointer on the
// black beside the field lies outside it.
TEST(FieldScaling, EveryScreenPixelMapsBackToTheFieldPixelItShows) {
    for (const QSize screen : {QSize(800, 600), QSize(1600, 1200), QSize(1920, 1200),
                               QSize(3840, 2160), QSize(1920, 1080)}) {
        const FieldScaling scaling = FieldScaling::fit(screen);
        const QRect shown = scaling.shown();
        const double scale = shown.width() / 800.0;
        for (const QPoint field : fieldPoints) {
            const QRect square = scaling.toArea(QRect(field, QSize(1, 1)));
            if (scaling.crisp()) {
                EXPECT_EQ(square.size(), QSize(1, 1) * static_cast<int>(scale));
                for (const QPoint corner : {square.topLeft(), square.bottomRight()}) {
                    EXPECT_EQ(scaling.toField(QPointF(corner)), field) << screen.width();
                    // Fractions of a screen pixel, as on scaled desktops, stay in it.
                    EXPECT_EQ(scaling.toField(QPointF(corner) + QPointF(0.75, 0.75)), field)
                        << screen.width();
                }
            }
            const QPointF middle(shown.x() + (field.x() + 0.5) * scale,
                                 shown.y() + (field.y() + 0.5) * scale);
            EXPECT_EQ(scaling.toField(middle), field) << screen.width();
        }
        std::set<int> columns;
        for (int x = shown.left(); x <= shown.right(); ++x) {
            columns.insert(scaling.toField(QPointF(x, shown.top())).x());
        }
        EXPECT_EQ(columns.size(), 800u) << screen.width();
        EXPECT_EQ(*columns.begin(), 0) << screen.width();
        EXPECT_EQ(*columns.rbegin(), 799) << screen.width();
        const QRect field(0, 0, 800, 600);
        EXPECT_FALSE(field.contains(scaling.toField(QPointF(shown.left() - 1, shown.top()))));
        EXPECT_FALSE(field.contains(scaling.toField(QPointF(shown.right() + 1, shown.bottom()))));
    }
}

// Catches a changed part of the field repainted on screen short of the pixels that show it,
// which would leave stale pixels at the edges of moving sprites.
TEST(FieldScaling, AChangedPartCoversEveryScreenPixelThatShowsIt) {
    for (const QSize screen : {QSize(1920, 1200), QSize(3840, 2160), QSize(1920, 1080)}) {
        const FieldScaling scaling = FieldScaling::fit(screen);
        const QRect changed(101, 57, 33, 21);
        const QRect onScreen = scaling.toArea(changed);
        for (int x = onScreen.left() - 3; x <= onScreen.right() + 3; ++x) {
            for (int y = onScreen.top() - 3; y <= onScreen.bottom() + 3; ++y) {
                if (changed.contains(scaling.toField(QPointF(x, y)))) {
                    ASSERT_TRUE(onScreen.contains(x, y)) << screen.width() << ": " << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(scaling.toField(onScreen).contains(changed)) << screen.width();
    }
}

} // namespace
} // namespace vintor
