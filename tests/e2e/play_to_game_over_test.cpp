#include "game_screens.h"

#include <gtest/gtest.h>

namespace vintor::e2e {
namespace {

// Catches a menu that does not start a game, shots that do not cost lives, a game that never
// ends, a missing result panel, or an Exit item that does not end the program cleanly.
TEST(WholeProgram, PlaysAGameOfMissesToTheResultPanelAndExits) {
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb"});
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    ASSERT_TRUE(waitUntil([&] { return firstFrameShown(screen, *window); }, menuTimeout))
        << "the playfield was not drawn";
    ASSERT_TRUE(hasInk(screen, *window, startItem)) << "the title menu was not drawn";
    ASSERT_FALSE(hasInk(screen, *window, resultTitle)) << "a result panel before the game";

    ASSERT_TRUE(playToResultPanel(screen, *window)) << "the game did not end in a result panel";
    EXPECT_TRUE(hasInk(screen, *window, startItem)) << "no menu on the result panel";

    click(screen, *window, exitPress);
    EXPECT_EQ(vintor.waitForExit(exitTimeout), std::optional<int>(0));
}

} // namespace
} // namespace vintor::e2e
