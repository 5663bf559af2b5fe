// What one frame costs, next to the plainest copy of a whole frame: one memcpy of the back
// surface. Every benchmark is printed as a multiple of that copy after the run, whatever
// --benchmark_filter picks and in whatever order. Run from the release build:
// build/release/bench/bench_frame

#include "frame_bench.h"
#include "screen/game_fonts.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vintor::frame_bench {

namespace {

void BM_CopySurface(benchmark::State& state) {
    std::vector<char> from(surfaceBytes, 1);
    std::vector<char> to(surfaceBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), surfaceBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopySurface)->Unit(benchmark::kMicrosecond);

/// The benchmark every other one is divided by.
constexpr std::string_view copyName = "BM_CopySurface";

/// Prints each benchmark's time as a multiple of one surface copy measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (isTime(run)) {
                times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(),
                                               run.aggregate_name};
            }
        }
    }

    void printRatios() const {
        const bool copied = std::ranges::any_of(
            times, [](const auto& entry) { return entry.first.starts_with(copyName); });
        if (!copied) {
            std::printf("No ratios: the filter left out %s.\n", copyName.data());
            return;
        }
        std::printf("Each as a multiple of one %dx%dx4 memcpy (real time, CPU time):\n",
                    surfaceWidth, surfaceHeight);
        for (const auto& [name, time] : times) {
            const auto copy = times.find(copyNameFor(time.aggregate));
            if (copy != times.end() && name != copy->first) {
                std::printf("%-56s %6.2f %6.2f\n", name.c_str(), time.real / copy->second.real,
                            time.cpu / copy->second.cpu);
            }
        }
    }

private:
    struct Times {
        double real;
        double cpu;
        /// Empty for a single run, else "mean" or "median" of the repetitions.
        std::string aggregate;
    };

    /// Single runs and the mean and median of repetitions; spreads are no times to divide.
    static bool isTime(const Run& run) {
        return run.aggregate_name.empty() || run.aggregate_name == "mean" ||
               run.aggregate_name == "median";
    }

    /// A run is divided by the copy's run of the same kind: a mean by the mean, and so on.
    static std::string copyNameFor(const std::string& aggregate) {
        return aggregate.empty() ? std::string(copyName) : std::string(copyName) + "_" + aggregate;
    }

    std::map<std::string, Times> times;
};

/// Headless and silent unless the caller chose a display or a sound driver.
constexpr std::array<std::pair<const char*, const char*>, 2> quietDefaults{{
    {"QT_QPA_PLATFORM", "offscreen"},
    {"ALSOFT_DRIVERS", "null"},
}};

} // namespace

} // namespace vintor::frame_bench

int main(int argc, char** argv) {
    using namespace vintor::frame_bench;
    constexpr int keepCallersValue = 0;
    for (const auto& [name, value] : quietDefaults) {
        setenv(name, value, keepCallersValue);
    }
    QApplication app(argc, argv);
    vintor::registerGameFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
