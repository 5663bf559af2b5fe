#include "fake_platform.h"
#include "game/game.h"
#include "game/replay_format.h"
#include "game/replay_player.h"
#include "game/replay_verifier.h"
#include "support/game_mode_printing.h"
#include "support/played_game.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

using Record = std::vector<std::uint8_t>;

/// A record taken apart into its header and its events, to be changed and written again.
struct OpenedRecord {
    ReplayHeader header;
    std::vector<ReplayEvent> events;

    explicit OpenedRecord(const Record& record) {
        ReplayReader reader(record);
        header = reader.header();
        while (const auto event = reader.next()) {
            events.push_back(*event);
        }
        EXPECT_EQ(reader.failure(), "");
    }

    Record write() const {
        ReplayWriter writer({header.seed, header.ticket}, header.leftoverShots);
        for (const ReplayEvent& event : events) {
            writer.add(event);
        }
        return writer.finish(header.durationMs);
    }

    /// The index of the n-th event of a kind (0 for the first).
    std::size_t find(ReplayEventKind kind, int n = 0) const {
        for (std::size_t index = 0; index < events.size(); ++index) {
            if (events[index].kind == kind && n-- == 0) {
                return index;
            }
        }
        ADD_FAILURE() << "no such event";
        return 0;
    }

    /// Takes an event out and puts it back at another time, among the events of that time.
    ReplayEvent& move(std::size_t index, std::int64_t toMs) {
        ReplayEvent event = events[index];
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(index));
        event.timeMs = toMs;
        const auto place = std::ranges::find_if(
            events, [toMs](const ReplayEvent& other) { return other.timeMs > toMs; });
        return *events.insert(place, event);
    }
};

struct ScriptedGame {
    const char* name;
    std::vector<PlayStyle> styles;
    /// What the last game must have gone through for the case to mean anything.
    std::function<bool(const PlayedGame&)> wentThrough;
};

void PrintTo(const ScriptedGame& game, std::ostream* out) {
    *out << game.name;
}

class RecordedGame : public ::testing::TestWithParam<ScriptedGame> {};

// Catches anything that enters the core unrecorded or is played back differently: a draw, a
// firing, a press, the loudspeaker, a tick, a shot left from the game before, a held window.
TEST_P(RecordedGame, VerifiesAndPlaysBackIntoTheSameRecord) {
    const PlayedGame played = playGames(GetParam().styles).back();
    ASSERT_FALSE(played.record.empty());
    EXPECT_TRUE(GetParam().wentThrough(played));

    const ReplayVerdict verdict = verifyReplay(played.record, played.score, played.level);
    EXPECT_TRUE(verdict.verified) << verdict.reason;
    EXPECT_EQ(verdict.reason, "");

    // Played back as a window shows it, a frame at a time.
    constexpr std::int64_t windowFrameMs = 16;
    ReplayPlayer player(played.record);
    std::int64_t shownMs = 0;
    while (player.playUntil(shownMs)) {
        ASSERT_EQ(player.game().vars.gameMode, GameMode::playing);
        ASSERT_LE(shownMs, played.durationMs);
        shownMs += windowFrameMs;
    }
    EXPECT_GE(shownMs, played.durationMs);
    EXPECT_EQ(player.failure(), "");
    EXPECT_EQ(player.game().vars.score, played.score);
    EXPECT_EQ(player.game().lastRecord(), played.record);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordedGame,
    ::testing::Values(
        ScriptedGame{"LostBySkips",
                     {{.seed = 11}},
                     [](const PlayedGame& game) { return game.skipped == 20 && game.score == 0; }},
        ScriptedGame{"LostByMisses",
                     {{.seed = 12, .shootUntilLevel = 99, .missEveryMs = 150}},
                     [](const PlayedGame& game) { return game.misses >= 20 && game.skipped == 0; }},
        ScriptedGame{"WithABonus",
                     {{.seed = 13, .shootUntilLevel = 5, .takeBonuses = true}},
                     [](const PlayedGame& game) { return game.bonusesTaken > 0; }},
        ScriptedGame{"PastLevelUps",
                     {{.seed = 14, .shootUntilLevel = 4}},
                     [](const PlayedGame& game) { return game.level == 4 && game.score > 300; }},
        ScriptedGame{"WithTheWindowHeldBrieflyAndTheLoudspeakerPressed",
                     {{.seed = 15,
                       .shootUntilLevel = 2,
                       .soundIconEveryMs = 700,
                       .holdAtMs = 5000,
                       .holdForMs = 200}},
                     [](const PlayedGame& game) { return game.misses == 0 && game.level == 2; }},
        ScriptedGame{"TimersDueWhileTheStartWaitsTooLong",
                     {{.seed = 18, .menuMs = 1950, .startWaitOverrunMs = 30, .shootUntilLevel = 2}},
                     [](const PlayedGame& game) { return game.level == 2; }},
        ScriptedGame{"SecondGameWithShotsLeftFromTheFirst",
                     {{.seed = 16, .shootUntilLevel = 3, .missEveryMs = 40},
                      {.seed = 17, .menuMs = 2345, .shootUntilLevel = 2}},
                     [](const PlayedGame& game) {
                         return !ReplayReader(game.record).header().leftoverShots.empty();
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a record kept of a game longer than any record may be, which nobody could verify.
TEST(GameRecorder, KeepsNoRecordOfAGameOverTwoHours) {
    for (const std::int64_t lastTickMs : {maxGameMs, maxGameMs + 1}) {
        FakePlatform platform;
        Game game(platform);
        game.createBackground();
        game.startGame();
        game.vars.lives = 1;
        game.fireShot(400, 560);
        platform.nowMs = lastTickMs;
        // The shot ends with a miss on its twelfth step, which takes the last life.
        for (int step = 0; step < 12; ++step) {
            game.moveSprites();
        }
        ASSERT_EQ(game.vars.gameMode, GameMode::gameOver);
        EXPECT_EQ(game.lastRecord().empty(), lastTickMs > maxGameMs);
    }
}

/// A game past two level-ups, lost by skips, to tamper with.
class TamperedRecord : public ::testing::Test {
protected:
    static const PlayedGame& original() {
        static const PlayedGame game = playGames({{.seed = 21, .shootUntilLevel = 3}}).back();
        return game;
    }

    std::string refusal(const Record& record) const {
        const ReplayVerdict verdict = verifyReplay(record, original().score, original().level);
        EXPECT_FALSE(verdict.verified);
        return verdict.reason;
    }

    const Record& record = original().record;
};

// Catches a result whose score or level was changed after the game.
TEST_F(TamperedRecord, EditedScoreOrLevelIsRefused) {
    const int score = original().score;
    const int level = original().level;
    EXPECT_EQ(verifyReplay(record, score + 5, level).reason, "score " + std::to_string(score + 5) +
                                                                 " sent, " + std::to_string(score) +
                                                                 " re-played");
    EXPECT_EQ(verifyReplay(record, score, level + 1).reason, "level " + std::to_string(level + 1) +
                                                                 " sent, " + std::to_string(level) +
                                                                 " re-played");
}

// Catches a record whose shot was fired where its ball was yet to come: the re-played game
// misses, lets the ball go and is lost sooner than the record says.
TEST_F(TamperedRecord, ShotMovedBeforeItsBallIsRefused) {
    OpenedRecord opened(record);
    const std::int64_t firstTickMs = opened.events[opened.find(ReplayEventKind::tick)].timeMs;
    opened.move(opened.find(ReplayEventKind::shot), firstTickMs);
    EXPECT_EQ(refusal(opened.write()).rfind("the record goes on after the game was lost at ", 0),
              0u);
}

// Catches a spawner fired before its time, or one that stops firing, to make the game easier.
TEST_F(TamperedRecord, SpawnerOffItsIntervalIsRefused) {
    OpenedRecord early(record);
    const std::size_t fifth = early.find(ReplayEventKind::mainSpawner, 4);
    const std::int64_t lastMs = early.events[early.find(ReplayEventKind::mainSpawner, 3)].timeMs;
    const ReplayEvent& moved = early.move(fifth, early.events[fifth].timeMs - 400);
    EXPECT_EQ(refusal(early.write()), "main spawner fired " +
                                          std::to_string(moved.timeMs - lastMs) +
                                          " ms after the last, interval 1000 ms");

    OpenedRecord silent(record);
    const std::int64_t keptMs = silent.events[silent.find(ReplayEventKind::lateSpawner, 2)].timeMs;
    std::erase_if(silent.events, [keptMs](const ReplayEvent& event) {
        return event.kind == ReplayEventKind::lateSpawner && event.timeMs > keptMs;
    });
    EXPECT_EQ(refusal(silent.write()).rfind("late spawner did not fire for ", 0), 0u);
}

// Catches the loudspeaker used to spare a missed shot without a press on it.
TEST_F(TamperedRecord, LoudspeakerWithoutAPressIsRefused) {
    OpenedRecord opened(record);
    const std::size_t shot = opened.find(ReplayEventKind::shot);
    ReplayEvent soundIcon{ReplayEventKind::soundIcon, opened.events[shot].timeMs};
    opened.events.insert(opened.events.begin() + static_cast<std::ptrdiff_t>(shot) + 1, soundIcon);
    EXPECT_EQ(refusal(opened.write()),
              "sound icon at " + std::to_string(soundIcon.timeMs) + " ms without a press on it");
}

struct DamagedRecord {
    const char* name;
    std::function<Record(Record)> damage;
    std::string reason;
};

void PrintTo(const DamagedRecord& damaged, std::ostream* out) {
    *out << damaged.name;
}

class DamagedRecords : public TamperedRecord,
                       public ::testing::WithParamInterface<DamagedRecord> {};

// Catches a damaged, foreign or oversized record read as far as it goes, or trusted.
TEST_P(DamagedRecords, AreRefusedWithTheirReason) {
    EXPECT_EQ(refusal(GetParam().damage(record)), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedRecords,
    ::testing::Values(
        DamagedRecord{"Truncated",
                      [](Record bytes) {
                          bytes.resize(bytes.size() / 2);
                          return bytes;
                      },
                      "record cut short"},
        DamagedRecord{"Empty", [](Record) { return Record{}; }, "record cut short"},
        DamagedRecord{"OtherFormat",
                      [](Record bytes) {
                          bytes[0] = replayFormatVersion + 1;
                          return bytes;
                      },
                      "record version " + std::to_string(replayFormatVersion + 1) +
                          ", this build reads version " + std::to_string(replayFormatVersion)},
        DamagedRecord{"OtherRules",
                      [](Record bytes) {
                          bytes[1] = rulesVersion + 1;
                          return bytes;
                      },
                      "rules version 2, this build plays rules version 1"},
        DamagedRecord{"Oversized",
                      [](Record bytes) {
                          bytes.resize(maxRecordBytes + 1);
                          return bytes;
                      },
                      "record of 1048577 bytes, the limit is 1048576"},
        DamagedRecord{"OverTwoHours",
                      [](Record) {
                          return ReplayWriter({1, {}}, {}).finish(maxGameMs + 1);
                      },
                      "game of 7200001 ms, the limit is 7200000 ms"},
        DamagedRecord{"TooManyTicks",
                      [](Record) {
                          ReplayWriter writer({1, {}}, {});
                          for (int tick = 1; tick <= 50; ++tick) {
                              writer.tick(2 * tick);
                          }
                          return writer.finish(100);
                      },
                      "50 ticks in 100 ms, frame period 10 ms"},
        DamagedRecord{"MoreShotsLeftFromTheGameBeforeThanCanFly",
                      [](Record) {
                          const std::vector<LeftoverShot> shots(5, LeftoverShot{400, 300, 0});
                          return ReplayWriter({1, {}}, shots).finish(0);
                      },
                      "record garbled: 5 shots left from the game before, at most 4"},
        DamagedRecord{"EndsWithTheGameStillRunning",
                      [](Record bytes) {
                          constexpr std::int64_t cutMs = 20'000;
                          OpenedRecord opened(bytes);
                          std::erase_if(opened.events, [](const ReplayEvent& event) {
                              return event.timeMs > cutMs;
                          });
                          opened.events.push_back({ReplayEventKind::tick, cutMs + 10});
                          opened.header.durationMs = cutMs + 10;
                          return opened.write();
                      },
                      "the record ends at 20010 ms with the game still running"},
        DamagedRecord{"BytesAfterTheEnd",
                      [](Record bytes) {
                          bytes.push_back(0);
                          return bytes;
                      },
                      "record garbled: 1 bytes after the last tick"}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a record that spawns balls faster than any timer can, which a viewer would play
// back into a field too full to draw or collide, long before any rule refused it.
TEST(ReplayPlayer, StopsAtSpawnerFiringsNoTimerCouldMake) {
    ReplayWriter writer({1, {}}, {});
    writer.tick(10);
    for (int spawn = 0; spawn <= mostSpawnsBy(10); ++spawn) {
        writer.add({ReplayEventKind::mainSpawner, 10});
    }
    writer.tick(20);
    const Record flood = writer.finish(20);
    ReplayPlayer player(flood, nullptr);
    player.playUntil(20);
    EXPECT_EQ(player.failure(), "7 spawner firings by 10 ms, at most 6");
    EXPECT_LE(player.game().sprites.count(), static_cast<std::size_t>(mostSpawnsBy(10)) + 1);
}

// Catches a check that never charges a record the sprites it steps: the work of a whole game
// fits its own count of sprite steps and not one step less.
TEST_F(TamperedRecord, SpriteStepsAreChargedToTheBudget) {
    ReplayPlayer player(record);
    std::int64_t spriteSteps = 0;
    while (const auto event = player.next()) {
        if (event->kind == ReplayEventKind::tick) {
            spriteSteps += static_cast<std::int64_t>(player.game().sprites.count());
        }
        player.apply(*event);
    }
    EXPECT_TRUE(checkReplay(record, spriteSteps).verified);
    const ReplayVerdict overBudget = checkReplay(record, spriteSteps - 1);
    EXPECT_EQ(overBudget.refusal, RecordRefusal::overBudget) << overBudget.reason;
}

// Catches a reader that crashes, loops or allocates on what it is fed: random bytes, some
// with a readable header, and a real record with a few bytes changed.
TEST_F(TamperedRecord, RandomAndMangledBytesNeverPass) {
    std::mt19937 generator(5);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        Record bytes(static_cast<std::size_t>(anyByte(generator)));
        std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(anyByte(generator)); });
        if (attempt % 2 == 0 && bytes.size() > 2) {
            bytes[0] = replayFormatVersion;
            bytes[1] = rulesVersion;
        }
        const ReplayVerdict verdict = verifyReplay(bytes, 0, 1);
        ASSERT_FALSE(verdict.verified);
        ASSERT_FALSE(verdict.reason.empty());
    }
    std::uniform_int_distribution<std::size_t> anyPlace(0, record.size() - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        Record bytes = record;
        for (int change = 0; change < 3; ++change) {
            bytes[anyPlace(generator)] = static_cast<std::uint8_t>(anyByte(generator));
        }
        const ReplayVerdict verdict = verifyReplay(bytes, original().score, original().level);
        ASSERT_FALSE(verdict.verified);
        ASSERT_FALSE(verdict.reason.empty());
    }
}

} // namespace
} // namespace vintor::test
