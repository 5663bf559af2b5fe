// A Google Benchmark main that first makes the QApplication, for benchmarks of widgets and of
// the event loop; windows stay offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

int main(int argc, char** argv) {
    constexpr int keepCallersValue = 0;
    setenv("QT_QPA_PLATFORM", "offscreen", keepCallersValue);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
