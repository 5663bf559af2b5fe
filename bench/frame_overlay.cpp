// One whole frame of the result screen as the frame tick draws it, against the cost of copying
// the back surface once. Run from the release build: build/release/bench/bench_frame_overlay

#include "game/game_variables.h"
#include "media/image_list.h"
#include "screen/game_fonts.h"
#include "screen/overlay.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vintor;

constexpr int surfaceWidth = 800;
constexpr int surfaceHeight = 600;
constexpr std::size_t surfaceBytes = surfaceWidth * surfaceHeight * 4;
/// A busy moment of a late level.
constexpr int ballCount = 60;
constexpr int popupCount = 20;
constexpr int ballFrames = 24;
/// A steady frame rate, so the FPS text stays the same from frame to frame as it does in play.
constexpr int frameRate = 100;

/// The sprites' places on a grid over the playfield, as the spawners scatter them.
struct Placed {
    const ImageEntry* entry;
    int x;
    int y;
    int frame;
};

class ResultScreen {
public:
    ResultScreen(const ImageList& images, TextRendering rendering)
        : images(images), overlay(images, rendering),
          surface(surfaceWidth, surfaceHeight, QImage::Format_RGB32) {
        const ImageEntry& ball = images.EntryByName("shar");
        for (int i = 0; i < ballCount; ++i)
            sprites.push_back({&ball, 20 + (i * 67) % 680, 10 + (i * 41) % 380, i % ballFrames});
        const char* popups[] = {"result1", "result3", "result5", "miss"};
        for (int i = 0; i < popupCount; ++i) {
            sprites.push_back(
                {&images.EntryByName(popups[i % 4]), 30 + (i * 97) % 660, 20 + (i * 53) % 360, 0});
        }
        vars.gameMode = gmGameOver;
        vars.soundOn = 1;
        vars.level = 12;
        vars.score = 1234;
        vars.hits = 321;
        vars.misses = 17;
        vars.skipped = 3;
        vars.startColor = red;
    }

    /// Clear, background, sprites, overlay: steps 3 to 5 of the frame tick.
    void drawFrame() {
        surface.fill(0);
        images.Draw(images.EntryAt(0), surface, 0, 0, 0);
        for (const Placed& sprite : sprites)
            images.Draw(*sprite.entry, surface, sprite.x, sprite.y, sprite.frame);
        drawOverlay();
    }

    void drawOverlay() { overlay.draw(surface, vars, frameRate); }

    const QImage& frame() const { return surface; }

private:
    const ImageList& images;
    Overlay overlay;
    QImage surface;
    GameVariables vars;
    std::vector<Placed> sprites;
};

std::unique_ptr<ImageList> pictures;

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

void BM_ResultScreenFrame(benchmark::State& state, TextRendering rendering) {
    ResultScreen screen(*pictures, rendering);
    for (auto _ : state) {
        screen.drawFrame();
        benchmark::DoNotOptimize(screen.frame().constBits());
    }
}
BENCHMARK_CAPTURE(BM_ResultScreenFrame, pre_rendered_texts, TextRendering::PreRendered)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResultScreenFrame, texts_drawn_each_frame, TextRendering::Direct)
    ->Unit(benchmark::kMicrosecond);

/// The overlay's own share of the frame.
void BM_ResultScreenOverlay(benchmark::State& state, TextRendering rendering) {
    ResultScreen screen(*pictures, rendering);
    screen.drawFrame();
    for (auto _ : state) {
        screen.drawOverlay();
        benchmark::DoNotOptimize(screen.frame().constBits());
    }
}
BENCHMARK_CAPTURE(BM_ResultScreenOverlay, pre_rendered_texts, TextRendering::PreRendered)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ResultScreenOverlay, texts_drawn_each_frame, TextRendering::Direct)
    ->Unit(benchmark::kMicrosecond);

/// Prints each frame's time as a multiple of one surface copy measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }

    void printRatios() const {
        const auto copy = times.find("BM_CopySurface");
        if (copy == times.end())
            return;
        std::printf("Each frame as a multiple of one 800x600x4 memcpy (real time, CPU time):\n");
        for (const auto& [name, time] : times) {
            if (name != copy->first)
                std::printf("%-50s %6.2f %6.2f\n", name.c_str(), time.real / copy->second.real,
                            time.cpu / copy->second.cpu);
        }
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> times;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    registerGameFonts();
    pictures = std::make_unique<ImageList>(QStringLiteral(VINTOR_PICTURES_DIR));
    pictures->bind(QImage::Format_RGB32);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    pictures.reset();
    return 0;
}
