// The collision stage of a frame tick: every ball steps and walks the whole sprite list.
// Shows how many balls a tick can carry within its 10 ms.

#include "game/game.h"
#include "game/sprites.h"
#include "silent_platform.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

/// Balls are held mid-animation (past their young frames, never running out), so every tick
/// walks the same population.
constexpr double heldFramePos = 5;

void tickWithBalls(benchmark::State& state) {
    SilentPlatform platform;
    vintor::Game game(platform);
    game.createBackground();
    game.startGame();
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> across(20, 699);
    std::uniform_int_distribution<int> down(10, 389);
    for (int i = 0; i < state.range(0); ++i) {
        vintor::Ball& ball = vintor::makeBall(game, across(generator), down(generator), 0);
        ball.framePos = heldFramePos;
    }
    for (auto _ : state) {
        game.moveSprites();
    }
    state.counters["sprites"] = static_cast<double>(game.sprites.count());
}

BENCHMARK(tickWithBalls)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(1250)
    ->Arg(1500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
