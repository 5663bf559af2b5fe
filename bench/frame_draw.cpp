// What one frame of pictures costs, next to the plainest copy of a whole frame: one memcpy of
// 800 x 600 x 4 bytes. A frame is the clear, the opaque background and 60 keyed balls.

#include "media/image_list.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int surfaceWidth = 800;
constexpr int surfaceHeight = 600;
constexpr std::size_t frameBytes = std::size_t{surfaceWidth} * surfaceHeight * 4;
/// A busy late level has about this many balls on the field.
constexpr int ballsOnField = 60;
/// Ball frames that show most of a ball.
constexpr int firstFullFrame = 2;
constexpr int lastFullFrame = 21;

/// Nanoseconds of one whole-frame memcpy, measured first in the same run.
double memcpyNs = 0;

using Clock = std::chrono::steady_clock;

/// Runs `work` for the benchmark's iterations and returns nanoseconds per iteration.
template <class Work> double timePerIteration(benchmark::State& state, Work&& work) {
    const auto start = Clock::now();
    for (auto _ : state)
        work();
    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

void reportAgainstMemcpy(benchmark::State& state, double ns) {
    if (memcpyNs > 0)
        state.counters["x_memcpy"] = ns / memcpyNs;
}

void wholeFrameMemcpy(benchmark::State& state) {
    std::vector<char> from(frameBytes, 1);
    std::vector<char> to(frameBytes);
    memcpyNs = timePerIteration(state, [&] {
        std::memcpy(to.data(), from.data(), frameBytes);
        benchmark::ClobberMemory();
    });
}

class Pictures {
public:
    Pictures() : surface(surfaceWidth, surfaceHeight, QImage::Format_RGB32) {
        list.bind(QImage::Format_RGB32);
    }
    vintor::ImageList list;
    QImage surface;
};

void opaqueBackground(benchmark::State& state) {
    Pictures pictures;
    const vintor::ImageEntry& background = pictures.list.EntryByName("fon");
    const double ns = timePerIteration(state, [&] {
        pictures.list.Draw(background, pictures.surface, 0, 0, 0);
        benchmark::ClobberMemory();
    });
    reportAgainstMemcpy(state, ns);
}

void wholeFrame(benchmark::State& state) {
    Pictures pictures;
    const vintor::ImageEntry& background = pictures.list.EntryByName("fon");
    const vintor::ImageEntry& ball = pictures.list.EntryByName("shar");
    struct Placed {
        int x;
        int y;
        int frame;
    };
    std::vector<Placed> balls;
    constexpr int columns = 10;
    for (int i = 0; i < ballsOnField; ++i)
        balls.push_back({20 + (i % columns) * 70, 10 + (i / columns) * 64,
                         firstFullFrame + i % (lastFullFrame - firstFullFrame + 1)});
    const double ns = timePerIteration(state, [&] {
        pictures.surface.fill(Qt::black);
        pictures.list.Draw(background, pictures.surface, 0, 0, 0);
        for (const Placed& placed : balls)
            pictures.list.Draw(ball, pictures.surface, placed.x, placed.y, placed.frame);
        benchmark::ClobberMemory();
    });
    reportAgainstMemcpy(state, ns);
}

} // namespace

BENCHMARK(wholeFrameMemcpy);
BENCHMARK(opaqueBackground);
BENCHMARK(wholeFrame);

BENCHMARK_MAIN();
