// Game records: their size by minute of play, and the CPU the core takes to verify them, for a
// beginner, an average and a strong player played by the scripted player of the tests; and the
// time a watcher waits for the first frame after a jump to the last second of a two-hour game.

#include "app/replay_viewing.h"
#include "benchmark_players.h"
#include "game/replay_controls.h"
#include "game/replay_format.h"
#include "game/replay_verifier.h"
#include "silent_platform.h"
#include "support/played_game.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <stdexcept>

namespace {

constexpr double msPerMinute = 60000;

using vintor::bench::Player;
using vintor::bench::players;

void verifyRecord(benchmark::State& state) {
    const Player& player = players.at(static_cast<std::size_t>(state.range(0)));
    const vintor::test::PlayedGame game = vintor::test::playGames({player.style}).back();
    const double minutes = static_cast<double>(game.durationMs) / msPerMinute;
    for (auto _ : state) {
        const vintor::ReplayVerdict verdict =
            vintor::verifyReplay(game.record, game.score, game.level);
        if (!verdict.verified) {
            throw std::logic_error(verdict.reason);
        }
    }
    state.SetLabel(player.name);
    state.counters["play_minutes"] = minutes;
    state.counters["level"] = game.level;
    state.counters["record_bytes"] = static_cast<double>(game.record.size());
    state.counters["bytes_per_play_minute"] = static_cast<double>(game.record.size()) / minutes;
    // Seconds of CPU for each minute of play: "m" in the output means milliseconds.
    state.counters["cpu_seconds_per_play_minute"] = benchmark::Counter(
        minutes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(verifyRecord)->DenseRange(0, players.size() - 1)->Unit(benchmark::kMillisecond);

/// A frame period of the window.
constexpr std::int64_t frameMs = 10;

/// The window's work for a watched record: each frame plays what is due, at most the events a
/// frame may; the longest frame is what the window waits at worst.
void watchRecordFrameByFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Player& player = players.at(static_cast<std::size_t>(state.range(0)));
    const vintor::test::PlayedGame game = vintor::test::playGames({player.style}).back();
    double longestFrameMs = 0;
    for (auto _ : state) {
        vintor::ReplayPlayer watched(game.record);
        for (std::int64_t now = 0;; now += frameMs) {
            const Clock::time_point start = Clock::now();
            const bool more = watched.playUntil(now, vintor::ReplayControls::mostEventsPerFrame);
            longestFrameMs =
                std::max(longestFrameMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!more) {
                break;
            }
        }
    }
    state.SetLabel(player.name);
    state.counters["longest_frame_ms"] = longestFrameMs;
}

BENCHMARK(watchRecordFrameByFrame)
    ->DenseRange(0, players.size() - 1)
    ->Unit(benchmark::kMillisecond);

/// The check a record from a server passes before the window plays it, off the window's thread,
/// for a lost game followed by a storm of shots.
void refuseShotStorm(benchmark::State& state) {
    const vintor::test::PlayedGame game = vintor::test::playGames({players.front().style}).back();
    const std::vector<std::uint8_t> storm =
        vintor::test::withShotStorm(game.record, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (vintor::refusalToPlay(storm).isEmpty()) {
            throw std::logic_error("a shot storm passed the check");
        }
    }
    state.counters["record_bytes"] = static_cast<double>(storm.size());
}

BENCHMARK(refuseShotStorm)->Arg(150'000)->Unit(benchmark::kMillisecond);

/// A player who never misses and never tires, until the last minutes of the longest game a
/// record holds; then lets the balls burst.
constexpr vintor::test::PlayStyle marathon{
    .seed = 105, .shootUntilLevel = 1000, .shootForMs = vintor::maxGameMs - 3 * 60 * 1000};
/// The jumps measured are few and long; the game is played once.
constexpr int seekIterations = 10;

/// From the press of End on a record just opened to the game of its first frame there: the
/// whole game re-played in virtual time, unheard, over the frames the jump takes to land, then
/// one frame's worth of play. The longest of those frames is what the window waits at worst.
void seekToLastSecond(benchmark::State& state) {
    const vintor::test::PlayedGame game = vintor::test::playGames({marathon}).back();
    if (game.record.empty()) {
        throw std::logic_error("the marathon game left no record");
    }
    const double minutes = static_cast<double>(game.durationMs) / msPerMinute;
    SilentPlatform audience;
    std::int64_t frames = 0;
    double longestFrameMs = 0;
    // One frame's work on the window's thread, the longest kept.
    const auto frame = [&longestFrameMs](auto work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        longestFrameMs = std::max(longestFrameMs, took.count());
    };
    for (auto _ : state) {
        vintor::ReplayControls controls(game.record, audience);
        frame([&controls] { controls.seek(controls.durationMs() - 1000); });
        for (++frames; controls.landing(); ++frames) {
            frame([&controls] { controls.advance(vintor::framePeriodMs); });
        }
        controls.advance(vintor::framePeriodMs);
        if (!controls.failure().empty()) {
            throw std::logic_error(controls.failure());
        }
        benchmark::DoNotOptimize(controls.game().vars.score);
    }
    state.counters["play_minutes"] = minutes;
    // Frames the jump took to land, each within its bound of work.
    state.counters["landing_frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["level"] = game.level;
    state.counters["record_bytes"] = static_cast<double>(game.record.size());
    // Seconds of CPU for each minute of play jumped over: "m" in the output means milliseconds.
    state.counters["cpu_seconds_per_play_minute"] = benchmark::Counter(
        minutes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(seekToLastSecond)->Iterations(seekIterations)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
