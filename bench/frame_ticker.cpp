// How the frame ticker keeps time while the game idles: ticks a second, and how often the event
// loop's thread goes to sleep for each tick (its voluntary context switches), over a few seconds
// of ticks with an empty body. Run from the release build: build/release/bench/bench_frame_ticker

#include "app/frame_ticker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace vintor {

namespace {

/// Long enough for a few frame-rate windows.
constexpr int measuringMs = 3000;

long sleepsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

void BM_FrameTicker(benchmark::State& state) {
    for (auto _ : state) {
        long ticks = 0;
        FrameTicker ticker([&] { ++ticks; });
        QEventLoop loop;
        QTimer::singleShot(measuringMs, &loop, &QEventLoop::quit);
        const long sleepsBefore = sleepsOfThisThread();
        QElapsedTimer elapsed;
        elapsed.start();
        ticker.start();
        loop.exec();
        const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
        state.counters["ticks_per_s"] = static_cast<double>(ticks) / seconds;
        state.counters["sleeps_per_tick"] =
            static_cast<double>(sleepsOfThisThread() - sleepsBefore) / static_cast<double>(ticks);
        state.counters["shown_rate"] = ticker.frameRate();
    }
}
BENCHMARK(BM_FrameTicker)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace vintor
