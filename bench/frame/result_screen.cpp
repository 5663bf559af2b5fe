// One whole frame of the result screen as the frame tick draws it, and the overlay's own share
// of it, its texts laid out and blended from the glyph table every frame.

#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "frame_bench.h"

#include <benchmark/benchmark.h>

namespace vintor::frame_bench {

namespace {

/// A steady frame rate, so the FPS text stays the same from frame to frame as it does in play.
constexpr int frameRate = 100;

class ResultScreen {
public:
    explicit ResultScreen(const ImageList& images)
        : images(images), overlay(images.pictureSet(), glyphs), surface(blankSurface()) {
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

    void drawOverlay() {
        overlay.draw(FrameTarget(pixelRowsOf(surface), wholeField), vars, frameRate);
    }

    const QImage& frame() const { return surface; }

private:
    struct Sprite {
        const ImageEntry* entry;
        Placed place;
    };

    const ImageList& images;
    const std::vector<Rect> wholeField{FrameBuffer::whole};
    const GlyphFont glyphs;
    Overlay overlay;
    QImage surface;
    GameVariables vars;
    std::vector<Sprite> sprites;
};

void BM_ResultScreenFrame(benchmark::State& state) {
    const ImageList pictures = boundPictures();
    ResultScreen screen(pictures);
    for (auto _ : state) {
        screen.drawFrame();
        benchmark::DoNotOptimize(screen.frame().constBits());
    }
}
BENCHMARK(BM_ResultScreenFrame)->Unit(benchmark::kMicrosecond);

/// The overlay's own share of the frame.
void BM_ResultScreenOverlay(benchmark::State& state) {
    const ImageList pictures = boundPictures();
    ResultScreen screen(pictures);
    screen.drawFrame();
    for (auto _ : state) {
        screen.drawOverlay();
        benchmark::DoNotOptimize(screen.frame().constBits());
    }
}
BENCHMARK(BM_ResultScreenOverlay)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vintor::frame_bench
