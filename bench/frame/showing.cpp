// The two costs of showing frames only where they change: finding out that a frame is the same
// as the last one (by its content, or by comparing pixels), and drawing a changed frame into
// the window (whole, or only the parts that changed). The field is the busy late-game one.

#include "app/main_window.h"
#include "frame/frame_composer.h"
#include "frame_bench.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace vintor::frame_bench {

namespace {

/// The main window in play with the late-game balls on the field.
class LateGameWindow {
public:
    LateGameWindow() {
        showOnScreen(form);
        startLateGame(form.runningGame());
    }

    MainWindow form;
};

void BM_SameFrameByContent(benchmark::State& state) {
    LateGameWindow window;
    const GlyphFont glyphs;
    const PictureSet& pictures = window.form.images().pictureSet();
    const Overlay overlay(pictures, glyphs);
    FrameBuffer frame;
    FrameComposer composer(pictures, overlay, glyphs, frame);
    composer.update(window.form.runningGame(), 0);
    for (auto _ : state) {
        const std::vector<Rect> changed = composer.update(window.form.runningGame(), 0);
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_SameFrameByContent)->Unit(benchmark::kMicrosecond);

void BM_SameFrameByPixels(benchmark::State& state) {
    const QImage shown = blankSurface();
    const QImage drawn = blankSurface();
    for (auto _ : state) {
        const bool same = std::memcmp(shown.constBits(), drawn.constBits(), surfaceBytes) == 0;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_SameFrameByPixels)->Unit(benchmark::kMicrosecond);

/// Asks the playfield to show `changed` and lets the window draw it.
void showInWindow(benchmark::State& state, const QRegion& changed) {
    LateGameWindow window;
    Playfield& field = window.form.playfieldWidget();
    window.form.frameTick();
    for (auto _ : state) {
        field.present(changed);
        handlePostedEvents();
    }
}

void BM_ShowWholeFrame(benchmark::State& state) {
    showInWindow(state, QRegion(0, 0, surfaceWidth, surfaceHeight));
}
BENCHMARK(BM_ShowWholeFrame)->Unit(benchmark::kMicrosecond);

void BM_ShowChangedBalls(benchmark::State& state) {
    const ImageList pictures = boundPictures();
    const ImageEntry& ball = pictures.entryByName("shar");
    QRegion balls;
    for (const Placed& place : ballPlaces()) {
        balls += QRect(place.x, place.y, ball.frameWidth(), ball.frameHeight());
    }
    showInWindow(state, balls);
}
BENCHMARK(BM_ShowChangedBalls)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace vintor::frame_bench
