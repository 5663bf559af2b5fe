#include "played_game.h"

#include "frame/pointer_input.h"
#include "game/assets.h"
#include "game/game.h"
#include "game/hot_box.h"
#include "game/replay_format.h"
#include "game/spawn_countdowns.h"
#include "game/sprites.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

namespace vintor::test {

namespace {

/// A point inside "Начать игру".
constexpr int startX = 400;
constexpr int startY = 307;
static_assert(hot_boxes::startPress.contains(startX, startY));
/// Below every ball and heart, above the loudspeaker: a press there hits nothing.
constexpr int emptyX = 400;
constexpr int emptyY = 560;
/// The middle of the loudspeaker.
constexpr int soundIconX = 45;
constexpr int soundIconY = 580;
/// A heart is aimed at once it beats.
constexpr double bonusAimFrame = 1;
/// No game of these scripts lasts longer: no longer game is recorded.
constexpr std::int64_t longestGameMs = maxGameMs;

/// The window's side of the game: timers with the window's countdown rules, a clock, a seed.
class Window final : public Platform {
public:
    void startPlayback(Sound) override {}
    void stopPlayback(Sound) override {}
    void setCursor(Cursor) override {}
    void setTimerInterval(SpawnTimer timer, int milliseconds) override {
        countdowns.setInterval(timer, milliseconds, nowMs);
    }
    GameTicket newGameTicket() override { return {seed, ticket}; }
    std::int64_t clockMs() override { return nowMs; }
    void blockThread(int milliseconds) override { nowMs += milliseconds + waitOverrunMs; }

    /// Timers due together fire in the order the window starts them.
    SpawnCountdowns countdowns{{SpawnTimer::main, SpawnTimer::extra, SpawnTimer::late}};
    std::uint64_t seed = 0;
    std::string ticket;
    int waitOverrunMs = 0;
    std::int64_t nowMs = 0;
};

struct Press {
    std::int64_t atMs;
    int x;
    int y;
};

class Session {
public:
    Session() {
        game.createBackground();
        game.enterTitle();
    }

    PlayedGame play(const PlayStyle& style) {
        runUntil(window.nowMs + style.menuMs, nullptr);
        window.seed = style.seed;
        window.ticket = style.ticket;
        window.waitOverrunMs = style.startWaitOverrunMs;
        const std::int64_t startMs = window.nowMs;
        press(startX, startY);
        PlayedGame played;
        runUntil(startMs + longestGameMs, &style, startMs, &played);
        if (game.vars.gameMode == GameMode::playing) {
            throw std::logic_error("the scripted game does not end");
        }
        played.record = game.lastRecord();
        played.score = game.vars.score;
        played.level = game.vars.level;
        played.durationMs = window.nowMs - startMs;
        played.misses = game.vars.misses;
        played.skipped = game.vars.skipped;
        // The watchdog's next look, after the game is lost.
        game.onFairPlayWatchdog();
        played.unfairPlay = game.vars.unfairPlay;
        return played;
    }

private:
    /// The play part of a press, and the loudspeaker's.
    void press(int x, int y) {
        if (game.vars.gameMode == GameMode::playing) {
            game.fireShot(x, y);
        } else if (hot_boxes::startPress.contains(x, y)) {
            game.startGame();
        }
        if (soundIconPress.contains(x, y)) {
            game.soundIconPressed();
        }
    }

    /// The player looks at the frame just drawn and decides what to press.
    void look(const PlayStyle& style, std::int64_t gameMs, PlayedGame& played) {
        const std::int64_t reactedMs =
            window.nowMs + std::uniform_int_distribution<std::int64_t>(style.reactionFromMs,
                                                                       style.reactionToMs)(hand);
        const auto plan = [&](int x, int y) { planPress(style, reactedMs, x, y); };
        std::uniform_int_distribution<int> aimError(-style.aimErrorPx, style.aimErrorPx);
        // A sprite is aimed at once. Sprites never move, and a new one made in the memory of a
        // freed one lies elsewhere.
        const auto aim = [&](const ImageSprite& target, int x, int y) {
            if (!aimed.emplace(&target, target.x, target.y).second) {
                return;
            }
            plan(x + aimError(hand), y + aimError(hand));
        };
        // What is gone is forgotten: a long game would pile up so many places in the memory of
        // the sprites freed that a new sprite would soon land on one of them and go unseen.
        std::set<const Sprite*> onField;
        for (std::size_t i = 0; i < game.sprites.count(); ++i) {
            onField.insert(&game.sprites.at(i));
        }
        std::erase_if(aimed, [&](const auto& target) {
            return !onField.contains(std::get<const Sprite*>(target));
        });
        const bool shooting = game.vars.level < style.shootUntilLevel &&
                              (style.shootForMs == 0 || gameMs < style.shootForMs);
        for (std::size_t i = 0; i < game.sprites.count(); ++i) {
            const Sprite& sprite = game.sprites.at(i);
            if (const auto* ball = dynamic_cast<const Ball*>(&sprite);
                ball != nullptr && shooting && ball->framePos >= style.aimFrame) {
                aim(*ball, static_cast<int>(ball->x) + ball->width / 2,
                    static_cast<int>(ball->y) + ball->height / 2);
            }
            if (const auto* heart = dynamic_cast<const HeartBonus*>(&sprite);
                heart != nullptr && style.takeBonuses && heart->framePos >= bonusAimFrame) {
                if (!aimed.contains({&sprite, heart->x, heart->y})) {
                    ++played.bonusesTaken;
                }
                aim(*heart, static_cast<int>(heart->x) + heart->width / 2,
                    static_cast<int>(heart->y) + heart->height / 2);
            }
        }
        const auto every = [&](int periodMs, std::int64_t& last, int x, int y) {
            if (periodMs > 0 && gameMs - last >= periodMs) {
                last = gameMs;
                plan(x, y);
            }
        };
        every(style.missEveryMs, lastMissMs, emptyX, emptyY);
        if (style.missOutWhenDone && !shooting) {
            every(static_cast<int>(style.pressSpacingMs), lastMissMs, emptyX, emptyY);
        }
        every(style.soundIconEveryMs, lastSoundIconMs, soundIconX, soundIconY);
    }

    /// A press at `reactedMs`, or once the hand is ready for it, and now and then its repeat.
    void planPress(const PlayStyle& style, std::int64_t reactedMs, int x, int y) {
        lastPlannedMs = std::max(reactedMs, lastPlannedMs + style.pressSpacingMs);
        presses.push_back({lastPlannedMs, x, y});
        if (style.repeatEveryPresses > 0 && ++pressesPlanned % style.repeatEveryPresses == 0) {
            lastPlannedMs += style.repeatAfterMs;
            presses.push_back({lastPlannedMs, x, y});
        }
    }

    /// Runs the window's events until `untilMs`, or, in a game, until it is lost.
    void runUntil(std::int64_t untilMs, const PlayStyle* style, std::int64_t startMs = 0,
                  PlayedGame* played = nullptr) {
        aimed.clear();
        presses.clear();
        lastPlannedMs = std::numeric_limits<std::int64_t>::min() / 2;
        pressesPlanned = 0;
        lastMissMs = 0;
        lastSoundIconMs = 0;
        while (window.nowMs < untilMs) {
            if (style != nullptr && game.vars.gameMode != GameMode::playing) {
                return;
            }
            const std::int64_t gameMs = window.nowMs - startMs;
            const bool held = style != nullptr && style->holdForMs > 0 &&
                              gameMs >= style->holdAtMs &&
                              gameMs < style->holdAtMs + style->holdForMs;
            const std::int64_t tickMs =
                held ? startMs + style->holdAtMs + style->holdForMs : nextTickMs;
            const std::int64_t pressMs = presses.empty() ? tickMs + 1 : presses.front().atMs;
            const std::int64_t firingMs = plannedFiringMs(style);
            if (firingMs <= std::min(tickMs, pressMs)) {
                window.nowMs = firingMs;
                planned.reset();
                const SpawnCountdowns::Firing firing = window.countdowns.fireNext(firingMs);
                game.onSpawnTimer(firing.timer);
                watch();
            } else if (pressMs <= tickMs) {
                window.nowMs = std::max(window.nowMs, pressMs);
                const Press next = presses.front();
                presses.pop_front();
                press(next.x, next.y);
            } else {
                window.nowMs = std::max(window.nowMs, tickMs);
                nextTickMs =
                    window.nowMs + (style != nullptr ? style->tickEveryMs : framePeriodMs) +
                    (late(generator) == 3 ? 1 : 0) + jitter(style, &PlayStyle::tickJitterMs);
                game.moveSprites();
                watch();
                if (style != nullptr && game.vars.gameMode == GameMode::playing) {
                    look(*style, gameMs, *played);
                }
            }
        }
    }

    /// When the timer due next will come: a little late, and on a busy machine later still.
    /// Ticks and presses go on meanwhile.
    std::int64_t plannedFiringMs(const PlayStyle* style) {
        const std::int64_t dueMs = window.countdowns.nextDueMs();
        if (!planned || planned->dueMs != dueMs) {
            const int lateMs = late(generator) + jitter(style, &PlayStyle::timerJitterMs) +
                               (style != nullptr ? style->timersLateMs : 0);
            planned = Planned{dueMs, std::max(dueMs, window.nowMs) + lateMs};
        }
        // A wait of the game's own holds it up further.
        return std::max(planned->atMs, window.nowMs);
    }

    /// A busy machine is late now and then, not all the time: one event in eight, by up to the
    /// style's jitter of its kind, drawn evenly; none outside a game.
    int jitter(const PlayStyle* style, int PlayStyle::*kind) {
        constexpr int busyOneIn = 8;
        if (style == nullptr || style->*kind == 0 ||
            std::uniform_int_distribution<int>(1, busyOneIn)(machine) != 1) {
            return 0;
        }
        return std::uniform_int_distribution<int>(0, style->*kind)(machine);
    }

    /// The fair-play watchdog's timer, looked at between the window's other events.
    void watch() {
        if (window.nowMs >= nextWatchMs) {
            game.onFairPlayWatchdog();
            nextWatchMs = window.nowMs + fairPlayWatchdogMs;
        }
    }

    struct Planned {
        std::int64_t dueMs;
        std::int64_t atMs;
    };

    Window window;
    Game game{window};
    std::int64_t nextWatchMs = 0;
    std::optional<Planned> planned;
    std::int64_t nextTickMs = framePeriodMs;
    std::deque<Press> presses;
    /// The last press planned, and how many have been.
    std::int64_t lastPlannedMs = 0;
    int pressesPlanned = 0;
    /// What has been aimed at, and where it was.
    std::set<std::tuple<const Sprite*, double, double>> aimed;
    std::int64_t lastMissMs = 0;
    std::int64_t lastSoundIconMs = 0;
    /// How late a timer comes after it is due: mostly not at all, sometimes a few ms.
    std::minstd_rand generator{42};
    std::discrete_distribution<int> late{8, 4, 2, 1};
    /// The player's reactions and aim, and a busy machine's jitter, apart from the lateness
    /// every game has.
    std::minstd_rand hand{7};
    std::minstd_rand machine{3};
};

} // namespace

std::vector<PlayedGame> playGames(const std::vector<PlayStyle>& styles) {
    Session session;
    std::vector<PlayedGame> games;
    for (const PlayStyle& style : styles) {
        games.push_back(session.play(style));
    }
    return games;
}

std::vector<std::uint8_t> withShotStorm(const std::vector<std::uint8_t>& record, int shots) {
    ReplayReader reader(record);
    const ReplayHeader header = reader.header();
    ReplayWriter writer({header.seed, header.ticket}, header.leftoverShots);
    while (const auto event = reader.next()) {
        if (event->kind == ReplayEventKind::tick) {
            writer.tick(event->timeMs);
        } else {
            writer.add(*event);
        }
    }
    // As many presses between two ticks as a record may hold, on and on after the loss.
    std::int64_t tickMs = header.durationMs;
    for (int shot = 0; shot < shots; ++shot) {
        const int sinceTick = shot % maxPressesBetweenTicks;
        if (sinceTick == 0) {
            tickMs += framePeriodMs;
            writer.tick(tickMs);
        }
        writer.add({ReplayEventKind::shot, tickMs + 1 + sinceTick, 400, 300});
    }
    writer.tick(tickMs + framePeriodMs);
    return writer.finish(tickMs + framePeriodMs);
}

} // namespace vintor::test
