#include "x_harness.h"

#include <gtest/gtest.h>
#include <thread>

namespace vintor::e2e {
namespace {

/// Starting a sanitised build on a busy machine can take a while.
constexpr milliseconds windowTimeout{30000};
constexpr milliseconds menuTimeout{5000};
/// Twenty missed shots end a game in a few seconds; a rare bonus adds ten more lives.
constexpr milliseconds gameTimeout{90000};
constexpr milliseconds exitTimeout{10000};
constexpr milliseconds betweenShots{80};

/// A horizontal strip through the letters of a text, where its black ink shows.
struct Strip {
    int left;
    int right;
    int y;
};

/// Through "Начать игру" of the menu and "Ваш результат:" of the result panel.
constexpr Strip startItem{351, 451, 309};
constexpr Strip resultTitle{338, 460, 158};
/// The middle of the Start and Exit items.
constexpr std::pair startPress{400, 307};
constexpr std::pair exitPress{397, 395};
/// A place where the title screen shows only the orange background.
constexpr std::pair openBackground{600, 150};
/// Below the lowest reach of any ball or bonus, and clear of the sound icon: a sure miss.
constexpr std::pair emptyPlayfield{400, 530};

/// Texts are the only near-black pixels of the playfield: balls, popups and the background
/// are all bright or strongly coloured.
bool isInk(Rgb pixel) {
    constexpr int darkest = 60;
    return pixel.red < darkest && pixel.green < darkest && pixel.blue < darkest;
}

bool hasInk(Screen& screen, WindowId window, const Strip& strip) {
    for (int x = strip.left; x <= strip.right; ++x) {
        if (isInk(screen.grabPixel(window, x, strip.y)))
            return true;
    }
    return false;
}

/// Until the first frame the window is black, which would pass for ink everywhere.
bool firstFrameShown(Screen& screen, WindowId window) {
    constexpr int orangeRed = 200;
    return screen.grabPixel(window, openBackground.first, openBackground.second).red > orangeRed;
}

void click(Screen& screen, WindowId window, std::pair<int, int> at) {
    screen.clickAt(window, at.first, at.second);
}

// Catches a menu that does not start a game, shots that do not cost lives, a game that never
// ends, a missing result panel, or an Exit item that does not end the program cleanly.
TEST(WholeProgram, playsAGameOfMissesToTheResultPanelAndExits) {
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb"});
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    ASSERT_TRUE(waitUntil([&] { return firstFrameShown(screen, *window); }, menuTimeout))
        << "the playfield was not drawn";
    ASSERT_TRUE(hasInk(screen, *window, startItem)) << "the title menu was not drawn";

    click(screen, *window, startPress);
    ASSERT_FALSE(hasInk(screen, *window, resultTitle)) << "a result panel before the game";
    const bool resultShown = waitUntil(
        [&] {
            click(screen, *window, emptyPlayfield);
            std::this_thread::sleep_for(betweenShots);
            return hasInk(screen, *window, resultTitle);
        },
        gameTimeout);
    ASSERT_TRUE(resultShown) << "the game did not end in a result panel";
    EXPECT_TRUE(hasInk(screen, *window, startItem)) << "no menu on the result panel";

    click(screen, *window, exitPress);
    EXPECT_EQ(vintor.waitForExit(exitTimeout), std::optional<int>(0));
}

} // namespace
} // namespace vintor::e2e
