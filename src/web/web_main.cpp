// The game in a browser page: the page's script (page/vintor_page.js) calls in here with the
// animation frames, the pointer and the decoded pictures, and the game calls out to it for
// sounds, the pointer's shape and the menu's ways out.

#include "browser_game.h"
#include "sprite_painter.h"

#include <cstdint>
#include <emscripten/emscripten.h>
#include <memory>

namespace {

using namespace vintor;

// The page's script keeps its side in Module.page.
EM_JS(void, pageStartPlayback, (int sound), { Module.page.startPlayback(sound); });
EM_JS(void, pageStopPlayback, (int sound), { Module.page.stopPlayback(sound); });
EM_JS(void, pageSetSoundLevels, (bool full), { Module.page.setSoundLevels(full); });
EM_JS(void, pageSetCursor, (bool crossHair), { Module.page.setCursor(crossHair); });
EM_JS(void, pageLeaveGame, (), { Module.page.leaveGame(); });
EM_JS(void, pageOpenScorePage, (), { Module.page.openScorePage(); });

class PageOutput final : public BrowserOutput {
public:
    void startPlayback(Sound sound) override { pageStartPlayback(static_cast<int>(sound)); }
    void stopPlayback(Sound sound) override { pageStopPlayback(static_cast<int>(sound)); }
    void setSoundLevels(bool full) override { pageSetSoundLevels(full); }
    void setCursor(Cursor cursor) override { pageSetCursor(cursor == Cursor::CrossHair); }
    void leaveGame() override { pageLeaveGame(); }
    void openScorePage() override { pageOpenScorePage(); }
};

/// The one game of the page and what draws it.
struct Page {
    PageOutput output;
    SpritePainter painter;
    std::unique_ptr<BrowserGame> game;
    /// Ticks run when the frame was last drawn; pictures that arrive draw it anew.
    std::int64_t paintedTicks = -1;
};

Page page;

} // namespace

extern "C" {

/// Starts the game on the title screen at `realMs` of the page's clock; the two halves of a
/// random 64-bit seed start the generator of the games' seeds.
EMSCRIPTEN_KEEPALIVE void vintor_start(std::uint32_t seedLow, std::uint32_t seedHigh,
                                       double realMs) {
    const std::uint64_t seed = (std::uint64_t{seedHigh} << 32) | seedLow;
    page.game = std::make_unique<BrowserGame>(page.output, seed, realMs);
}

/// An animation frame at `realMs`: runs the ticks and timers owed, and answers the frame's
/// 800 x 600 0xAARRGGBB pixels when they changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* vintor_frame(double realMs) {
    page.game->frame(realMs);
    if (page.game->ticks() == page.paintedTicks) {
        return nullptr;
    }
    page.paintedTicks = page.game->ticks();
    page.game->game().drawSprites(page.painter);
    return page.painter.pixels().data();
}

EMSCRIPTEN_KEEPALIVE void vintor_press(int x, int y, double realMs) {
    page.game->press(x, y, realMs);
}

EMSCRIPTEN_KEEPALIVE void vintor_move(int x, int y) {
    page.game->move(x, y);
}

/// Picture `index` of the image list, decoded by the page into 0xAARRGGBB pixels; false when
/// its size is not the picture's.
EMSCRIPTEN_KEEPALIVE bool vintor_set_picture(int index, int width, int height,
                                             const std::uint32_t* pixels) {
    page.paintedTicks = -1;
    return page.painter.setPicture(index, width, height, pixels);
}

/// How many pictures the image list holds, and the name each is stored under.
EMSCRIPTEN_KEEPALIVE int vintor_picture_count() {
    return pictures::count;
}

EMSCRIPTEN_KEEPALIVE const char* vintor_picture_name(int index) {
    // The names are literals: their bytes end in a null.
    return pictures::all.at(static_cast<std::size_t>(index)).name.data();
}

/// The game mode by its number (0 playing, 1 game over, 2 title, 3 about pages).
EMSCRIPTEN_KEEPALIVE int vintor_game_mode() {
    return static_cast<int>(page.game->game().vars.gameMode);
}

} // extern "C"
