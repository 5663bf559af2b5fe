#pragma once

#include "frame_target.h"
#include "game/game_variables.h"
#include "glyph_font.h"
#include "overlay_words.h"
#include "picture_set.h"
#include "pointer_input.h"

#include <string>
#include <string_view>

namespace vintor {

/// A text of the overlay in the game's language and its top-left corner on the field.
struct PlacedText {
    std::u32string text;
    int x = 0;
    int y = 0;
    /// Untranslated, on the spot placed by hand for it.
    bool asWritten = true;
};

/// Everything drawn over the sprites each frame: the sound icon, the about pages, the HUD, the
/// result panel, the menu and the lives icon.
class Overlay {
public:
    Overlay(const PictureSet& pictureSet, const GlyphFont& font,
            OverlayWords words = OverlayWords::asWritten());

    /// Draws the overlay for the game state onto the target, over whatever the sprites left
    /// there. `frameRate` is the frame tick's measured rate; a `caption` (a watched game's
    /// player, UTF-8) shows at the top, centred between the level and the lives.
    void draw(const FrameTarget& target, const GameVariables& vars, int frameRate,
              std::string_view caption = {}) const;

    /// The caption over a watched game: "Повтор: " and the player's name on one line, cut short
    /// with an ellipsis where it would reach the HUD. UTF-8 in and out.
    std::string replayCaption(std::string_view playerName) const;

    /// Where the menu and the send item answer the pointer: around their texts as drawn.
    const MenuHotBoxes& hotBoxes() const { return menuBoxes; }

    /// The HUD, and with it the frame rate, shows in play and on the result panel.
    static bool showsHud(const GameVariables& vars) { return vars.gameMode < GameMode::title; }

private:
    PlacedText placed(const std::string& text, const std::string& asWritten, int x, int y) const;
    MenuHotBoxes measuredHotBoxes() const;
    /// Where a translated item answers the pointer: over its drawn text, on the strip of the item
    /// it stands for. The texts as written keep the boxes players know.
    HotBox textBox(const PlacedText& item, HotBox asWritten) const;
    int centredLeft(std::u32string_view text) const;
    void drawSoundIcon(const FrameTarget& target, const GameVariables& vars) const;
    void drawAboutPage(const FrameTarget& target, int aboutPage) const;
    void drawTexts(const FrameTarget& target, const GameVariables& vars, int frameRate,
                   std::string_view caption) const;
    void drawHud(const FrameTarget& target, const GameVariables& vars, int frameRate) const;
    void drawResultPanel(const FrameTarget& target, const GameVariables& vars) const;
    void drawPanelCounts(const FrameTarget& target, const GameVariables& vars) const;
    void drawMenu(const FrameTarget& target, const GameVariables& vars) const;
    void drawText(const FrameTarget& target, const PlacedText& text, Colour colour) const;
    void drawText(const FrameTarget& target, int x, int y, std::u32string_view text,
                  Colour colour) const;

    const PictureSet& pictureSet;
    const GlyphFont& font;
    OverlayWords words;
    /// Which labels the translation left as written, and so keep their hand-placed spots.
    bool bannerAsWritten;
    bool countsAsWritten;
    PlacedText start;
    PlacedText about;
    PlacedText records;
    PlacedText exit;
    PlacedText send;
    PlacedText unfair;
    PlacedText lost;
    PlacedText result;
    /// Measured once: the texts stay for the whole run.
    MenuHotBoxes menuBoxes;
};

/// The game's colour (red in the low byte) as a frame pixel.
constexpr Pixel pixelOf(Colour colour) {
    return rgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
               static_cast<int>((colour >> 16) & 0xFF));
}

/// What a watcher sees of a re-played game's variables: the play as it went, the loudspeaker as
/// the watcher's own switch stands, a menu that nothing lights up, and no send item, since the
/// result was sent long ago.
GameVariables watchedVariables(GameVariables replayed, bool watcherSoundOn);

} // namespace vintor
