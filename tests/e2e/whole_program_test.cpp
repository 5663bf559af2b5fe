#include "game_screens.h"

#include <QImage>
#include <array>
#include <gtest/gtest.h>

namespace vintor::e2e {
namespace {

/// The background shows from the first tick, well within the first second on screen.
constexpr milliseconds firstFrameTimeout{1000};

/// Places where the title screen shows nothing but the background.
constexpr std::array backgroundSpots{std::pair{600, 150}, std::pair{250, 250}, std::pair{700, 450},
                                     std::pair{5, 5}, std::pair{120, 300}};

Rgb backgroundPixel(const QImage& background, int x, int y) {
    const QRgb pixel = background.pixel(x, y);
    return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel))};
}

// Catches a program that does not come up as the fixed 800 x 600 "Vintor 3.0" window, does not
// draw its background from the start, or does not end cleanly when its window is closed.
TEST(WholeProgram, ShowsTheTitleScreenAndEndsCleanlyWhenClosed) {
    const QImage background(QStringLiteral(VINTOR_PICTURES_DIR "/fon.png"));
    ASSERT_FALSE(background.isNull());
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb"});
    Screen screen;

    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    EXPECT_EQ(screen.clientSize(*window), (Size{800, 600}));

    const bool backgroundShown = waitUntil(
        [&] {
            for (const auto& [x, y] : backgroundSpots) {
                if (screen.grabPixel(*window, x, y) != backgroundPixel(background, x, y)) {
                    return false;
                }
            }
            return true;
        },
        firstFrameTimeout);
    EXPECT_TRUE(backgroundShown) << "the background was not drawn within its first second";

    screen.closeWindow(*window);
    EXPECT_EQ(vintor.waitForExit(exitTimeout), std::optional<int>(0));
}

} // namespace
} // namespace vintor::e2e
