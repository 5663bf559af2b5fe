#pragma once

#include "game/game_variables.h"
#include "media/frame_target.h"
#include "media/image_list.h"
#include "pointer_input.h"

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

namespace vintor {

/// How the overlay puts its texts on the playfield.
enum class TextRendering {
    /// Each text is shaped and rasterised once and reused while its text and colour stay.
    PreRendered,
    /// Every text is shaped and rasterised again every frame.
    Direct,
};

/// A text of the overlay in the game's language and its top-left corner on the field.
struct PlacedText {
    QString text;
    QPoint at;
    /// Untranslated, on the spot placed by hand for it.
    bool asWritten;
};

/// Everything drawn over the sprites each frame: the sound icon, the about pages, the HUD, the
/// result panel, the menu and the lives icon. Owned by the main window for the whole run.
class Overlay {
public:
    explicit Overlay(const ImageList& images, TextRendering rendering = TextRendering::PreRendered);

    /// Draws the overlay for the current game state onto the target, over whatever the sprites
    /// left there. `frameRate` is the frame tick's measured rate; a `caption` (a watched game's
    /// player) shows at the top, centred between the level and the lives.
    void draw(const FrameTarget& target, const GameVariables& vars, int frameRate,
              const QString& caption = {});

    /// The caption over a watched game: "Повтор: " and the player's name on one line, cut short
    /// with an ellipsis where it would reach the HUD.
    QString replayCaption(const QString& playerName) const;

    /// Where the menu and the send item answer the pointer: around their texts as drawn.
    const MenuHotBoxes& hotBoxes() const { return menuBoxes; }

    /// The HUD, and with it the frame rate, shows in play and on the result panel.
    static bool showsHud(const GameVariables& vars) { return vars.gameMode < GameMode::title; }

private:
    /// A text rasterised on a transparent background, and where its image sits relative to
    /// the text's top-left corner.
    struct RenderedText {
        QImage image;
        QPoint offset;
    };
    struct TextKey {
        QString text;
        Colour colour;
        bool operator==(const TextKey&) const = default;
        friend size_t qHash(const TextKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.colour);
        }
    };

    PlacedText placed(const char* source, QPoint asWrittenAt) const;
    MenuHotBoxes measuredHotBoxes() const;
    QPoint centred(const QString& text, int top) const;
    void drawSoundIcon(const FrameTarget& target, const GameVariables& vars) const;
    void drawAboutPage(const FrameTarget& target, int aboutPage) const;
    void drawTexts(const FrameTarget& target, const GameVariables& vars, int frameRate,
                   const QString& caption);
    void drawHud(QPainter& painter, const GameVariables& vars, int frameRate);
    void drawResultPanel(QPainter& painter, const GameVariables& vars);
    void drawPanelCounts(QPainter& painter, const GameVariables& vars);
    void drawMenu(QPainter& painter, const GameVariables& vars);
    void drawText(QPainter& painter, QPoint topLeft, const QString& text, Colour colour);
    RenderedText preRendered(const QString& text, Colour colour);
    RenderedText render(const QString& text, Colour colour) const;

    const ImageList& images;
    const ImageEntry& lifes;
    const ImageEntry& about1;
    const ImageEntry& about2;
    const ImageEntry& about3;
    TextRendering rendering;
    QFont font;
    QFontMetrics metrics;
    /// From a text's top-left corner down to its baseline: the top of the character cell, as
    /// Windows measures it.
    int ascent;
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
    QCache<TextKey, RenderedText> textCache;
};

/// What a watcher sees of a re-played game's variables: the play as it went, the loudspeaker as
/// the watcher's own switch stands, a menu that nothing lights up, and no send item, since the
/// result was sent long ago.
GameVariables watchedVariables(GameVariables replayed, bool watcherSoundOn);

} // namespace vintor
