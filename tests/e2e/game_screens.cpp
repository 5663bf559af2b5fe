#include "game_screens.h"

#include <gtest/gtest.h>
#include <thread>

namespace vintor::e2e {

namespace {

/// Twenty missed shots end a game in a few seconds; a rare bonus adds ten more lives.
constexpr milliseconds gameTimeout{90000};
constexpr milliseconds betweenShots{80};
/// Below the lowest reach of any ball or bonus, and clear of the sound icon: a sure miss.
constexpr std::pair emptyPlayfield{400, 530};

bool isInk(Rgb pixel) {
    constexpr int darkest = 60;
    return pixel.red < darkest && pixel.green < darkest && pixel.blue < darkest;
}

} // namespace

bool hasInk(Screen& screen, WindowId window, const Strip& strip) {
    for (int x = strip.left; x <= strip.right; ++x) {
        if (isInk(screen.grabPixel(window, x, strip.y))) {
            return true;
        }
    }
    return false;
}

bool firstFrameShown(Screen& screen, WindowId window) {
    constexpr int orangeRed = 200;
    return screen.grabPixel(window, openBackground.first, openBackground.second).red > orangeRed;
}

void click(Screen& screen, WindowId window, std::pair<int, int> at) {
    screen.clickAt(window, at.first, at.second);
}

bool playToResultPanel(Screen& screen, WindowId window) {
    click(screen, window, startPress);
    return waitUntil(
        [&] {
            click(screen, window, emptyPlayfield);
            std::this_thread::sleep_for(betweenShots);
            return hasInk(screen, window, resultTitle);
        },
        gameTimeout);
}

void closeTableAndExit(Screen& screen, WindowId window, Program& game,
                       const std::function<bool()>& tableShown) {
    // A table being fetched shows the loading notice, in the playfield's colours, first.
    EXPECT_TRUE(waitUntil(tableShown, panelTimeout)) << "the table is not on show";
    click(screen, window, okButton);
    EXPECT_TRUE(waitUntil([&] { return !tableShown(); }, panelTimeout))
        << "OK did not close the table";
    // The playfield under the table is painted again by the next frame.
    EXPECT_TRUE(waitUntil([&] { return hasInk(screen, window, resultTitle); }, panelTimeout))
        << "the result panel is not back";
    click(screen, window, exitPress);
    EXPECT_EQ(game.waitForExit(exitTimeout), std::optional<int>(0));
}

} // namespace vintor::e2e
