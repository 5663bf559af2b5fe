// One whole frame of the result screen as the frame tick draws it, and the overlay's own share
// of it, with the texts pre-rendered and drawn afresh every frame.

#include "frame_bench.h"
#include "screen/overlay.h"

#include <benchmark/benchmark.h>

namespace vintor::frame_bench {

namespace {

/// A steady frame rate, so the FPS text stays the same from frame to frame as it does in play.
constexpr int frameRate = 100;

class ResultScreen {
public:
    ResultScreen(const ImageList& images, TextRendering rendering)
        : images(images), overlay(images, rendering), surface(blankSurface()) {
        const ImageEntry& ball = images.entryByName("shar");
        for (const Placed& place : ballPlaces()) {
            sprites.push_back({&ball, place});
        }
        const std::vector<Placed> popups = popupPlaces();
        for (std::size_t i = 0; i < popups.size(); ++i) {
            sprites.push_back(
                {&images.entryAt(popupPictures[i % popupPictures.size()].index), popups[i]});
        }
        vars.gameMode = GameMode::gameOver;
        vars.soundOn = true;
        setLateGameTallies(vars);
        vars.startColour = red;
    }

    /// Background, sprites, overlay: the drawing steps of the frame tick, which clears nothing
    /// under the opaque background.
    void drawFrame() {
        images.draw(images.entryAt(0), surface, 0, 0, 0);
        for (const Sprite& sprite : sprites) {
            images.draw(*sprite.entry, surface, sprite.place.x, sprite.place.y, sprite.place.frame);
        }
        drawOverlay();
    }

    void drawOverlay() { overlay.draw(surface, vars, frameRate); }

    const QImage& frame() const { return surface; }

private:
    struct Sprite {
        const ImageEntry* entry;
        Placed place;
    };

    const ImageList& images;
    Overlay overlay;
    QImage surface;
    GameVariables vars;
    std::vector<Sprite> sprites;
};

void BM_ResultScreenFrame(benchmark::State& state, TextRendering rendering) {
    const ImageList pictures = boundPictures();
    ResultScreen screen(pictures, rendering);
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
    const ImageList pictures = boundPictures();
    ResultScreen screen(pictures, rendering);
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

} // namespace

} // namespace vintor::frame_bench
