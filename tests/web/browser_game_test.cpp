// The game driven by a browser's animation frames, with the page's side recorded.

#include "game/game_constants.h"
#include "web/browser_game.h"

#include <gtest/gtest.h>
#include <vector>

namespace vintor {
namespace {

class RecordedPage final : public BrowserOutput {
public:
    void startPlayback(Sound sound) override { started.push_back(sound); }
    void stopPlayback(Sound) override {}
    void setSoundLevels(bool) override {}
    void setCursor(Cursor) override {}
    void leaveGame() override {}
    void openScorePage() override {}

    std::vector<Sound> started;
};

/// Where the page's clock stands when the game begins.
constexpr double pageStartMs = 12345.6;
/// The middle of the menu's Start item.
constexpr int startX = 400;
constexpr int startY = 307;

/// A display's animation frames, from `fromMs` for `forMs`, `hertz` a second.
void runFrames(BrowserGame& game, double hertz, double fromMs, double forMs) {
    const double period = 1000.0 / hertz;
    for (double at = fromMs; at <= fromMs + forMs; at += period) {
        game.frame(at);
    }
}

struct RefreshCase {
    const char* name;
    double hertz;
};

class RefreshRates : public testing::TestWithParam<RefreshCase> {};

// Catches a game that ticks once an animation frame (slower on 60 Hz, faster on 144 Hz) or
// lets the spawn timers drift off the schedule the fair-play rule holds them to.
TEST_P(RefreshRates, playsAHundredTicksASecondOnTheRulesSchedule) {
    RecordedPage page;
    BrowserGame game(page, 1, pageStartMs);
    runFrames(game, GetParam().hertz, pageStartMs, 1000);
    game.press(startX, startY, pageStartMs + 1000);
    ASSERT_EQ(game.game().vars.gameMode, GameMode::playing);
    const std::int64_t ticksAtStart = game.ticks();
    constexpr double playMs = 10000;
    runFrames(game, GetParam().hertz, pageStartMs + 1000, playMs);
    // A display's own rate would give 600 or 1440; the click's pause at the start holds the
    // ticks for a tenth of a second.
    constexpr std::int64_t clickPauseTicks = 10;
    EXPECT_NEAR(game.ticks() - ticksAtStart, static_cast<std::int64_t>(playMs) / framePeriodMs,
                clickPauseTicks + 1);
    EXPECT_FALSE(game.game().fairPlay.breach()) << game.game().fairPlay.detail();
    EXPECT_GT(game.game().sprites.count(), 1u) << "the spawners put no ball on the field";
}

INSTANTIATE_TEST_SUITE_P(BrowserGame, RefreshRates,
                         testing::Values(RefreshCase{"sixty", 60},
                                         RefreshCase{"hundredTwenty", 120},
                                         RefreshCase{"hundredFortyFour", 144}),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a hidden page that catches up its missed ticks in a burst, or whose stall the
// fair-play rule does not see, where a held desktop window's is seen.
TEST(BrowserGame, aHiddenPageResumesWithoutTheMissedTicksAndPlaysUnfairly) {
    RecordedPage page;
    BrowserGame game(page, 1, pageStartMs);
    game.press(startX, startY, pageStartMs);
    runFrames(game, 60, pageStartMs, 2000);
    ASSERT_FALSE(game.game().fairPlay.breach());
    const std::int64_t ticksBeforeHiding = game.ticks();
    constexpr double hiddenMs = 3000;
    game.frame(pageStartMs + 2000 + hiddenMs);
    EXPECT_EQ(game.ticks(), ticksBeforeHiding + 1);
    runFrames(game, 60, pageStartMs + 2000 + hiddenMs, 200);
    EXPECT_EQ(game.game().fairPlay.breach(), Unfairness::notRealTime);
}

// Catches a frame held up by less than the catch-up bound losing ticks: a busy page must not
// slow the game down.
TEST(BrowserGame, aBriefHoldIsCaughtUp) {
    RecordedPage page;
    BrowserGame game(page, 1, pageStartMs);
    game.frame(pageStartMs + 1000);
    const std::int64_t ticks = game.ticks();
    game.frame(pageStartMs + 1000 + BrowserGame::longestCatchUpMs);
    EXPECT_EQ(game.ticks(), ticks + BrowserGame::longestCatchUpMs / framePeriodMs);
}

// Catches the title screen starting silent, or a game start without its click and fanfare.
TEST(BrowserGame, theTitleMusicPlaysAndStartPlaysTheStartSounds) {
    RecordedPage page;
    BrowserGame game(page, 1, pageStartMs);
    EXPECT_EQ(page.started, std::vector<Sound>{Sound::titleMusic});
    game.press(startX, startY, pageStartMs + 500);
    EXPECT_EQ(page.started, (std::vector<Sound>{Sound::titleMusic, Sound::select, Sound::start}));
}

} // namespace
} // namespace vintor
