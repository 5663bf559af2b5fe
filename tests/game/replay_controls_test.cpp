#include "fake_platform.h"
#include "game/replay_controls.h"
#include "game/replay_format.h"
#include "game/replay_player.h"
#include "game/sprites.h"
#include "support/played_game.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace vintor::test {
namespace {

/// A window's frame: the time between two advances of the controls.
constexpr std::int64_t frameMs = 10;

/// What can be seen and what decides the rest of a game: its variables and every sprite's
/// place, layer, frame and pace.
struct GameState {
    GameVariables vars;
    std::vector<std::tuple<double, double, int, bool, double, double>> sprites;
    bool operator==(const GameState&) const = default;
};

GameState stateOf(const Game& game) {
    GameState state{game.vars, {}};
    for (std::size_t i = 0; i < game.sprites.count(); ++i) {
        const Sprite& sprite = game.sprites.at(i);
        const auto* image = dynamic_cast<const ImageSprite*>(&sprite);
        state.sprites.emplace_back(sprite.x, sprite.y, sprite.depth(), sprite.dead(),
                                   image != nullptr ? image->framePos : 0,
                                   image != nullptr ? image->frameStep : 0);
    }
    return state;
}

/// The game as a record left it at `ms`, played straight through from its start.
GameState playedTo(const std::vector<std::uint8_t>& record, std::int64_t ms) {
    ReplayPlayer player(record);
    player.playUntil(ms);
    return stateOf(player.game());
}

/// A record of only frame ticks, one every frame, for `ms`.
std::vector<std::uint8_t> evenTicks(std::int64_t ms) {
    ReplayWriter writer({1, {}}, {});
    for (std::int64_t at = frameMs; at <= ms; at += frameMs) {
        writer.tick(at);
    }
    return writer.finish(ms);
}

class ReplayControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Some twenty seconds of play past a level-up, with hits, misses and a bonus.
        played = playGames(
                     {{.seed = 21, .shootUntilLevel = 2, .takeBonuses = true, .missEveryMs = 1500}})
                     .front();
    }
    static inline PlayedGame played;
};

struct SeekCase {
    const char* name;
    /// Where the watcher had got to, playing, before the jump.
    std::int64_t watchedMs;
    /// Where the jump goes; it lands within the record.
    std::int64_t (*targetMs)(std::int64_t durationMs);
};

// Catches a jump that lands on another game than the one played to that moment: a back jump
// that goes on from the current game, a forward one that skips an event, a jump past either end.
TEST_F(ReplayControlsTest, AJumpLandsOnTheGameAsPlayedToThatMoment) {
    const SeekCase cases[] = {
        {"forward from the start", 0, [](std::int64_t) -> std::int64_t { return 4321; }},
        {"back a little", 6000, [](std::int64_t) -> std::int64_t { return 5990; }},
        {"back to the start", 6000, [](std::int64_t) -> std::int64_t { return 0; }},
        {"to the middle from near the end", 15000, [](std::int64_t d) { return d / 2; }},
        {"to the last second", 1000, [](std::int64_t d) { return d - 1000; }},
        {"to the very end", 1000, [](std::int64_t d) { return d; }},
        {"past the end", 1000, [](std::int64_t d) { return d + 60000; }},
        {"before the start", 3000, [](std::int64_t) -> std::int64_t { return -5000; }},
    };
    ASSERT_GT(played.durationMs, 16000);
    for (const SeekCase& c : cases) {
        FakePlatform audience;
        ReplayControls controls(played.record, audience);
        while (controls.positionMs() < c.watchedMs) {
            controls.advance(frameMs);
        }
        controls.seek(c.targetMs(played.durationMs));
        const std::int64_t landedMs =
            std::clamp<std::int64_t>(c.targetMs(played.durationMs), 0, played.durationMs);
        EXPECT_EQ(controls.positionMs(), landedMs) << c.name;
        EXPECT_EQ(stateOf(controls.game()), playedTo(played.record, landedMs)) << c.name;
        EXPECT_EQ(controls.failure(), "") << c.name;
    }
}

// Catches a jump that is heard (every sound it skips over played at once), a pointer left as
// it was before the jump, and sounds that stay off after it.
TEST_F(ReplayControlsTest, AJumpIsSilentAndTheSoundsGoOnFromWhereItLands) {
    FakePlatform audience;
    ReplayControls controls(played.record, audience);
    audience.log.clear();
    controls.seek(played.durationMs - 5000);
    EXPECT_EQ(audience.log, std::vector<std::string>{"cursor CrossHair"});

    while (controls.advance(frameMs)) {
    }
    EXPECT_EQ(audience.logged("play gameOver"), 1);
    EXPECT_EQ(audience.logged("cursor Arrow"), 1);
}

// Catches a jump that re-plays a long game in one frame (holding the window), that plays on or
// is heard before it has landed, or that lands elsewhere than where it went.
TEST(ReplayControls, ALongJumpLandsOverFramesEachWithinItsBound) {
    constexpr std::int64_t tenMinutesMs = 10 * 60 * 1000;
    const std::vector<std::uint8_t> record = evenTicks(tenMinutesMs);
    FakePlatform audience;
    ReplayControls controls(record, audience);
    audience.log.clear();
    controls.seek(tenMinutesMs);
    int frames = 1;
    for (std::int64_t before = 0; controls.landing(); ++frames) {
        EXPECT_EQ(controls.ticksPlayed() - before,
                  static_cast<std::int64_t>(ReplayControls::mostEventsPerJumpFrame));
        EXPECT_EQ(audience.log, std::vector<std::string>{}) << "heard in frame " << frames;
        before = controls.ticksPlayed();
        ASSERT_TRUE(controls.advance(frameMs));
        EXPECT_EQ(controls.positionMs(), tenMinutesMs);
    }
    EXPECT_EQ(frames, tenMinutesMs / frameMs / ReplayControls::mostEventsPerJumpFrame + 1);
    EXPECT_EQ(controls.ticksPlayed(), tenMinutesMs / frameMs);
}

struct StallCase {
    const char* name;
    /// How many of the record's ticks fell due while the window stood still.
    std::int64_t ticksDue;
};

// Catches a frame after a stall that plays every event due at once (holding the window as long
// again), or one that plays fewer than its bound and lags on for nothing.
TEST(ReplayControls, AFrameAfterAStallPlaysAtMostItsBoundAndTheNextOnesCatchUp) {
    constexpr auto bound = static_cast<std::int64_t>(ReplayControls::mostEventsPerFrame);
    const StallCase cases[] = {
        {"one under the bound", bound - 1},
        {"the bound", bound},
        {"one over the bound", bound + 1},
        {"many frames' bounds", 10 * bound + 3},
    };
    const std::vector<std::uint8_t> record = evenTicks(60'000);
    for (const StallCase& c : cases) {
        FakePlatform audience;
        ReplayControls controls(record, audience);
        std::int64_t ticksDue = c.ticksDue;
        ASSERT_TRUE(controls.advance(ticksDue * frameMs));
        EXPECT_EQ(controls.ticksPlayed(), std::min(ticksDue, bound)) << c.name;
        // Each frame after adds a tick due and plays within the bound, until caught up.
        for (int frame = 1; frame <= 20; ++frame) {
            const std::int64_t before = controls.ticksPlayed();
            ASSERT_TRUE(controls.advance(frameMs));
            ++ticksDue;
            EXPECT_EQ(controls.ticksPlayed(), std::min(ticksDue, before + bound))
                << c.name << ", frame " << frame;
        }
        EXPECT_EQ(controls.ticksPlayed(), ticksDue) << c.name;
    }
}

// Catches a pause that lets the game tick on, or loses the time it stood.
TEST_F(ReplayControlsTest, APauseStopsTheGameWhereItStands) {
    FakePlatform audience;
    ReplayControls controls(played.record, audience);
    for (int frame = 0; frame < 100; ++frame) {
        controls.advance(frameMs);
    }
    const std::int64_t ticks = controls.ticksPlayed();
    const GameState state = stateOf(controls.game());
    controls.togglePause();
    for (int frame = 0; frame < 1000; ++frame) {
        ASSERT_TRUE(controls.advance(frameMs));
    }
    EXPECT_EQ(controls.ticksPlayed(), ticks);
    EXPECT_EQ(controls.positionMs(), 100 * frameMs);
    EXPECT_EQ(stateOf(controls.game()), state);

    controls.togglePause();
    controls.advance(frameMs);
    EXPECT_EQ(controls.ticksPlayed(), ticks + 1);
}

// Catches a speed that plays the record slower or faster than it says, or unevenly.
TEST_F(ReplayControlsTest, EachFramePlaysAsManyTicksAsTheSpeed) {
    const std::vector<std::uint8_t> record = evenTicks(60'000);
    for (const int speed : ReplayControls::speeds) {
        FakePlatform audience;
        ReplayControls controls(record, audience);
        controls.setSpeed(speed);
        ASSERT_EQ(controls.speed(), speed);
        for (int frame = 1; frame <= 100; ++frame) {
            controls.advance(frameMs);
            ASSERT_EQ(controls.ticksPlayed(), frame * speed) << speed << "x, frame " << frame;
        }
    }
}

// Catches + and − that skip a speed, step beyond the fastest or slowest, or a speed asked for
// that is none of the three.
TEST(ReplayControls, SpeedsStepThroughOneTwoFour) {
    FakePlatform audience;
    const std::vector<std::uint8_t> record = evenTicks(1000);
    ReplayControls controls(record, audience);
    std::vector<int> seen;
    for (int step = 0; step < 3; ++step) {
        controls.faster();
        seen.push_back(controls.speed());
    }
    for (int step = 0; step < 3; ++step) {
        controls.slower();
        seen.push_back(controls.speed());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 4, 2, 1, 1}));
    controls.setSpeed(3);
    EXPECT_EQ(controls.speed(), 2);
    controls.setSpeed(0);
    EXPECT_EQ(controls.speed(), 1);
}

// Catches a viewing that ends before its last frame has stayed, never ends, or counts the
// stay at the speed of play.
TEST(ReplayControls, TheLastFrameStaysItsTimeAtAnySpeed) {
    FakePlatform audience;
    const std::vector<std::uint8_t> record = evenTicks(1000);
    ReplayControls controls(record, audience);
    controls.setSpeed(4);
    controls.seek(1000);
    for (std::int64_t stayed = frameMs; stayed < ReplayControls::lastFrameHoldMs;
         stayed += frameMs) {
        ASSERT_TRUE(controls.advance(frameMs)) << stayed;
    }
    EXPECT_FALSE(controls.advance(frameMs));
}

} // namespace
} // namespace vintor::test
