// Game records: their size by minute of play, and the CPU the core takes to verify them, for a
// beginner, an average and a strong player played by the scripted player of the tests.

#include "game/replay_verifier.h"
#include "benchmark_players.h"
#include "support/played_game.h"

#include <array>
#include <benchmark/benchmark.h>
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

} // namespace

BENCHMARK_MAIN();
