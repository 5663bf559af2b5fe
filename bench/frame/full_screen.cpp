// Full screen: a whole frame shown with the field scaled up on a large screen, next to one
// memcpy of the scaled field's pixels, on the screens a player meets: twice the field fits,
// three times, and none (fitted smoothly).

#include "app/field_scaling.h"
#include "app/main_window.h"
#include "frame_bench.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace vintor::frame_bench {

namespace {

struct Screen {
    const char* name;
    QSize size;
};

constexpr std::array screens{
    Screen{"1920x1200, twice", {1920, 1200}},
    Screen{"3840x2160, three times", {3840, 2160}},
    Screen{"1920x1080, fitted", {1920, 1080}},
};

const Screen& screenOf(const benchmark::State& state) {
    return screens.at(static_cast<std::size_t>(state.range(0)));
}

void BM_CopyScaledSurface(benchmark::State& state) {
    const QSize shown = FieldScaling::fit(screenOf(state).size).shown().size();
    const std::size_t bytes = std::size_t(shown.width()) * shown.height() * 4;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(screenOf(state).name);
}
BENCHMARK(BM_CopyScaledSurface)->DenseRange(0, screens.size() - 1)->Unit(benchmark::kMicrosecond);

/// The window at a screen's size, as full screen makes it, in play with the late-game balls on
/// the field; every frame is shown whole.
void BM_ShowWholeFrameFullScreen(benchmark::State& state) {
    MainWindow form;
    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.resize(screenOf(state).size);
    showOnScreen(form);
    startLateGame(form.runningGame());
    Playfield& field = form.playfieldWidget();
    form.frameTick();
    for (auto _ : state) {
        field.present(QRegion(0, 0, surfaceWidth, surfaceHeight));
        handlePostedEvents();
    }
    state.SetLabel(screenOf(state).name);
}
BENCHMARK(BM_ShowWholeFrameFullScreen)
    ->DenseRange(0, screens.size() - 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vintor::frame_bench
