#include "overlay.h"

#include "game/assets.h"

#include <algorithm>
#include <array>

namespace vintor {

namespace {

/// A spot on the field.
struct Spot {
    int x;
    int y;
};

constexpr Spot soundIconAt{20, 565};

/// About pages: the first two ticks show the title page, up to the seventh the rules, then
/// the contacts. The rules page is a little narrower, hence its own place.
constexpr int lastTitlePage = 1;
constexpr int lastRulesPage = 7;
constexpr Spot aboutAt{90, 20};
constexpr Spot aboutRulesAt{100, 20};

/// The level banner stays for the first few spawns of each level.
constexpr int bannerSpawns = 4;

constexpr Spot creditAt{200, 570};
constexpr Spot bannerAt{340, 100};
constexpr Spot hudLevelAt{20, 20};
constexpr Spot hudScoreAt{20, 40};
constexpr Spot hudLivesAt{760, 18};
constexpr Spot hudFpsAt{720, 570};
constexpr Spot lostAt{340, 100};
constexpr Spot resultAt{338, 150};
constexpr Spot panelScoreAt{100, 170};
constexpr Spot panelHitsAt{240, 170};
constexpr Spot panelMissesAt{400, 170};
constexpr Spot panelSkippedAt{550, 170};
constexpr Spot sendAt{300, 200};
constexpr Spot unfairAt{250, 200};
constexpr Spot startAt{350, 300};
constexpr Spot aboutItemAt{367, 330};
constexpr Spot recordsAt{363, 360};
constexpr Spot exitAt{372, 390};
constexpr Spot lifesAt{730, 20};
/// A watched game's caption: centred on the field, on the HUD's top line, and never wider than
/// the room between the level on the left and the lives on the right.
constexpr int captionCentreX = 400;
constexpr int captionTop = 20;
constexpr int captionMaxWidth = 440;
/// Translated items are centred on the field's middle; the panel's counts keep this much room
/// between them.
constexpr int fieldCentreX = 400;
constexpr int panelGap = 40;
/// A press box reaches this far past the ink of its text, for the hand's benefit.
constexpr int pressMargin = 2;

const std::u32string fpsLabel = U"FPS: ";

std::u32string labelled(const std::string& label, int value) {
    return decodeUtf8(label + std::to_string(value));
}

/// What the desktop's text tools count as a blank.
bool isBlank(char32_t c) {
    constexpr std::array<char32_t, 8> wideBlanks{U'\u0085', U'\u00A0', U'\u1680', U'\u2028',
                                                 U'\u2029', U'\u202F', U'\u205F', U'\u3000'};
    return (c >= U'\t' && c <= U'\r') || c == U' ' || (c >= U'\u2000' && c <= U'\u200A') ||
           std::find(wideBlanks.begin(), wideBlanks.end(), c) != wideBlanks.end();
}

/// The text on one line: every run of blanks, line breaks among them, made one space, and
/// none at either end.
std::u32string simplified(std::u32string_view text) {
    std::u32string result;
    bool blankBefore = false;
    for (const char32_t c : text) {
        if (isBlank(c)) {
            blankBefore = !result.empty();
            continue;
        }
        if (blankBefore) {
            result.push_back(U' ');
            blankBefore = false;
        }
        result.push_back(c);
    }
    return result;
}

} // namespace

Overlay::Overlay(const PictureSet& pictureSet, const GlyphFont& font, OverlayWords words)
    : pictureSet(pictureSet), font(font), words(std::move(words)) {
    const OverlayWords written = OverlayWords::asWritten();
    bannerAsWritten = this->words.bannerLabel == written.bannerLabel;
    countsAsWritten = this->words.scoreLabel == written.scoreLabel &&
                      this->words.hitsLabel == written.hitsLabel &&
                      this->words.missesLabel == written.missesLabel &&
                      this->words.skippedLabel == written.skippedLabel;
    start = placed(this->words.start, written.start, startAt.x, startAt.y);
    about = placed(this->words.about, written.about, aboutItemAt.x, aboutItemAt.y);
    records = placed(this->words.records, written.records, recordsAt.x, recordsAt.y);
    exit = placed(this->words.exit, written.exit, exitAt.x, exitAt.y);
    send = placed(this->words.send, written.send, sendAt.x, sendAt.y);
    unfair = placed(this->words.unfair, written.unfair, unfairAt.x, unfairAt.y);
    lost = placed(this->words.lost, written.lost, lostAt.x, lostAt.y);
    result = placed(this->words.result, written.result, resultAt.x, resultAt.y);
    menuBoxes = measuredHotBoxes();
}

PlacedText Overlay::placed(const std::string& text, const std::string& asWritten, int x,
                           int y) const {
    // A text left as written keeps its hand-placed spot; a translated one is laid out anew.
    std::u32string characters = decodeUtf8(text);
    if (text == asWritten) {
        return {std::move(characters), x, y, true};
    }
    const int left = centredLeft(characters);
    return {std::move(characters), left, y, false};
}

int Overlay::centredLeft(std::u32string_view text) const {
    return fieldCentreX - font.advance(text) / 2;
}

HotBox Overlay::textBox(const PlacedText& item, HotBox asWritten) const {
    if (item.asWritten) {
        return asWritten;
    }
    // From the text's first drawn column to its last, glyphs overhanging their advance included;
    // the bounds are strict, so the margin keeps the edge columns inside.
    const Rect ink = font.inkBounds(item.text);
    const int left = std::min(0, ink.left) - pressMargin;
    const int right = std::max(font.advance(item.text), ink.right() - 1) + pressMargin;
    return {item.x + left, item.x + right, asWritten.top, asWritten.bottom};
}

MenuHotBoxes Overlay::measuredHotBoxes() const {
    const MenuHotBoxes& known = asWrittenHotBoxes;
    return {textBox(start, known.startPress),     textBox(start, known.startHover),
            textBox(about, known.aboutPress),     textBox(about, known.aboutHover),
            textBox(records, known.recordsPress), textBox(records, known.recordsHover),
            textBox(exit, known.exitPress),       textBox(exit, known.exitHover),
            textBox(send, known.sendPress),       textBox(send, known.sendHover)};
}

void Overlay::draw(const FrameTarget& target, const GameVariables& vars, int frameRate,
                   std::string_view caption) const {
    drawSoundIcon(target, vars);
    if (vars.gameMode == GameMode::about) {
        drawAboutPage(target, vars.aboutPage);
    }
    drawTexts(target, vars, frameRate, caption);
    if (vars.gameMode < GameMode::title) {
        target.drawPicture(pictureSet, pictures::lives.index, lifesAt.x, lifesAt.y, 0);
    }
}

void Overlay::drawSoundIcon(const FrameTarget& target, const GameVariables& vars) const {
    const Picture& icon = vars.soundOn ? pictures::soundOn : pictures::soundOff;
    target.drawPicture(pictureSet, icon.index, soundIconAt.x, soundIconAt.y, 0);
    if (vars.soundHover) {
        const Picture& hover = vars.soundOn ? pictures::soundOnHover : pictures::soundOffHover;
        target.drawPicture(pictureSet, hover.index, soundIconAt.x, soundIconAt.y, 0);
    }
}

void Overlay::drawAboutPage(const FrameTarget& target, int aboutPage) const {
    if (aboutPage <= lastTitlePage) {
        target.drawPicture(pictureSet, pictures::aboutTitle.index, aboutAt.x, aboutAt.y, 0);
    } else if (aboutPage <= lastRulesPage) {
        target.drawPicture(pictureSet, pictures::aboutRules.index, aboutRulesAt.x, aboutRulesAt.y,
                           0);
    } else {
        target.drawPicture(pictureSet, pictures::aboutContacts.index, aboutAt.x, aboutAt.y, 0);
    }
}

std::string Overlay::replayCaption(std::string_view playerName) const {
    // A name from the table may hold line breaks or runs of blanks; the caption is one line.
    return encodeUtf8(font.elided(
        decodeUtf8(words.replayLabel) + simplified(decodeUtf8(playerName)), captionMaxWidth));
}

void Overlay::drawTexts(const FrameTarget& target, const GameVariables& vars, int frameRate,
                        std::string_view caption) const {
    drawText(target, creditAt.x, creditAt.y, decodeUtf8(words.credit), black);
    if (!caption.empty()) {
        const std::u32string text = decodeUtf8(caption);
        drawText(target, captionCentreX - font.advance(text) / 2, captionTop, text, black);
    }
    if (vars.gameMode == GameMode::playing && vars.levelSpawns < bannerSpawns) {
        const std::u32string banner = labelled(words.bannerLabel, vars.level);
        drawText(target, bannerAsWritten ? bannerAt.x : centredLeft(banner), bannerAt.y, banner,
                 black);
    }
    if (showsHud(vars)) {
        drawHud(target, vars, frameRate);
    }
    if (vars.gameMode == GameMode::gameOver) {
        drawResultPanel(target, vars);
    }
    if (vars.gameMode > GameMode::playing) {
        drawMenu(target, vars);
    }
}

void Overlay::drawHud(const FrameTarget& target, const GameVariables& vars, int frameRate) const {
    drawText(target, hudLevelAt.x, hudLevelAt.y, labelled(words.levelLabel, vars.level), black);
    drawText(target, hudScoreAt.x, hudScoreAt.y, labelled(words.scoreLabel, vars.score), black);
    drawText(target, hudLivesAt.x, hudLivesAt.y, labelled({}, vars.lives), black);
    drawText(target, hudFpsAt.x, hudFpsAt.y, fpsLabel + labelled({}, frameRate), black);
}

void Overlay::drawResultPanel(const FrameTarget& target, const GameVariables& vars) const {
    drawText(target, lost, black);
    drawText(target, result, black);
    drawPanelCounts(target, vars);
    if (!vars.resultSent && !vars.unfairPlay) {
        drawText(target, send, vars.sendColour);
    }
    if (!vars.resultSent && vars.unfairPlay) {
        drawText(target, unfair, red);
    }
}

void Overlay::drawPanelCounts(const FrameTarget& target, const GameVariables& vars) const {
    struct Count {
        const std::string& label;
        int value;
        Spot asWrittenAt;
    };
    const std::array counts{Count{words.scoreLabel, vars.score, panelScoreAt},
                            Count{words.hitsLabel, vars.hits, panelHitsAt},
                            Count{words.missesLabel, vars.misses, panelMissesAt},
                            Count{words.skippedLabel, vars.skipped, panelSkippedAt}};
    if (countsAsWritten) {
        for (const Count& count : counts) {
            drawText(target, count.asWrittenAt.x, count.asWrittenAt.y,
                     labelled(count.label, count.value), black);
        }
        return;
    }
    // Translated counts stand side by side with even gaps, the row centred on the field.
    std::array<std::u32string, counts.size()> texts;
    int rowWidth = panelGap * (static_cast<int>(counts.size()) - 1);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        texts[i] = labelled(counts[i].label, counts[i].value);
        rowWidth += font.advance(texts[i]);
    }
    int left = fieldCentreX - rowWidth / 2;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        drawText(target, left, counts[i].asWrittenAt.y, texts[i], black);
        left += font.advance(texts[i]) + panelGap;
    }
}

void Overlay::drawMenu(const FrameTarget& target, const GameVariables& vars) const {
    drawText(target, start, vars.startColour);
    drawText(target, about, vars.aboutColour);
    drawText(target, records, vars.recordsColour);
    drawText(target, exit, vars.exitColour);
}

void Overlay::drawText(const FrameTarget& target, const PlacedText& text, Colour colour) const {
    drawText(target, text.x, text.y, text.text, colour);
}

void Overlay::drawText(const FrameTarget& target, int x, int y, std::u32string_view text,
                       Colour colour) const {
    target.drawText(font, x, y, text, pixelOf(colour));
}

GameVariables watchedVariables(GameVariables replayed, bool watcherSoundOn) {
    replayed.soundOn = watcherSoundOn;
    replayed.soundHover = false;
    for (Colour* colour : {&replayed.startColour, &replayed.aboutColour, &replayed.recordsColour,
                           &replayed.exitColour, &replayed.sendColour}) {
        *colour = black;
    }
    replayed.resultSent = true;
    return replayed;
}

} // namespace vintor
