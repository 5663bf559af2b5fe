// The pictures of a frame alone: the opaque background, and the background and the keyed balls of
// a busy field as a frame draws them (nothing is cleared first: the background covers it all).

#include "frame_bench.h"

#include <benchmark/benchmark.h>

namespace vintor::frame_bench {

namespace {

void BM_OpaqueBackground(benchmark::State& state) {
    const ImageList pictures = boundPictures();
    QImage surface = blankSurface();
    const ImageEntry& background = pictures.entryByName("fon");
    for (auto _ : state) {
        pictures.draw(background, surface, 0, 0, 0);
        benchmark::DoNotOptimize(surface.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpaqueBackground)->Unit(benchmark::kMicrosecond);

void BM_BackgroundBalls(benchmark::State& state) {
    const ImageList pictures = boundPictures();
    QImage surface = blankSurface();
    const ImageEntry& background = pictures.entryByName("fon");
    const ImageEntry& ball = pictures.entryByName("shar");
    const std::vector<Placed> balls = ballPlaces();
    for (auto _ : state) {
        pictures.draw(background, surface, 0, 0, 0);
        for (const Placed& placed : balls) {
            pictures.draw(ball, surface, placed.x, placed.y, placed.frame);
        }
        benchmark::DoNotOptimize(surface.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BackgroundBalls)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vintor::frame_bench
