/*
 * Draws what lies over the playfield: the sound icon, the about pages, the texts and the lives
 * picture. The constructor translates and places the fixed items once and measures the menu's hot
 * boxes from them, while texts with changing numbers are composed anew in each frame. draw() sets
 * the order of the layers, and the texts all pass through drawText(), which either paints them
 * directly or copies a cached image. watchedVariables() adapts a replayed game's variables for
 * someone who only watches.
 */
#include "overlay.h"

#include "game/assets.h"
#include "game_fonts.h"

#include <QColor>
#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <array>

namespace vintor {

namespace {

constexpr QPoint soundIconAt{20, 565};

/// About pages: the first two ticks show the title page, up to the seventh the rules, then
/// the contacts. The rules page is a little narrower, hence its own place.
constexpr int lastTitlePage = 1;
constexpr int lastRulesPage = 7;
constexpr QPoint aboutAt{90, 20};
constexpr QPoint aboutRulesAt{100, 20};

/// The level banner stays for the first few spawns of each level.
constexpr int bannerSpawns = 4;

// Text positions name the top left of the character cell, not the baseline; drawText() adds the
// ascent.
constexpr QPoint creditAt{200, 570};
constexpr QPoint bannerAt{340, 100};
constexpr QPoint hudLevelAt{20, 20};
constexpr QPoint hudScoreAt{20, 40};
constexpr QPoint hudLivesAt{760, 18};
constexpr QPoint hudFpsAt{720, 570};
constexpr QPoint lostAt{340, 100};
constexpr QPoint resultAt{338, 150};
constexpr QPoint panelScoreAt{100, 170};
constexpr QPoint panelHitsAt{240, 170};
constexpr QPoint panelMissesAt{400, 170};
constexpr QPoint panelSkippedAt{550, 170};
constexpr QPoint sendAt{300, 200};
constexpr QPoint unfairAt{250, 200};
constexpr QPoint startAt{350, 300};
constexpr QPoint aboutItemAt{367, 330};
constexpr QPoint recordsAt{363, 360};
constexpr QPoint exitAt{372, 390};
constexpr QPoint lifesAt{730, 20};
/// A watched game's caption: centred on the field, on the HUD's top line, and never wider than
/// the room between the level on the left and the lives on the right.
constexpr int captionCentreX = 400;
constexpr int captionTop = 20;
// Centred on 400, the widest caption spans x 180 to 620, which ends short of the lives picture at
// 730.
constexpr int captionMaxWidth = 440;
/// Translated items are centred on the field's middle; the panel's counts keep this much room
/// between them.
constexpr int fieldCentreX = 400;
constexpr int panelGap = 40;

// QT_TRANSLATE_NOOP only marks a text for translation and leaves the source as it is; translated()
// looks it up later, so the context here and there must be the same. Labels end in a blank because
// labelled() appends the number directly.
const char* const creditText = QT_TRANSLATE_NOOP("vintor::Overlay", "© 2026 команда Vintor");
const char* const bannerLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "уровень ");
const char* const levelLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "уровень: ");
const char* const scoreLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "очки: ");
const QString fpsLabel = QStringLiteral("FPS: ");
const char* const lostText = QT_TRANSLATE_NOOP("vintor::Overlay", "Вы проиграли!");
const char* const resultText = QT_TRANSLATE_NOOP("vintor::Overlay", "Ваш результат:");
const char* const hitsLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "попадания: ");
const char* const missesLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "промахи: ");
const char* const skippedLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "пропущено: ");
const char* const sendText = QT_TRANSLATE_NOOP("vintor::Overlay", "ОТПРАВИТЬ РЕЗУЛЬТАТ");
const char* const unfairText =
    QT_TRANSLATE_NOOP("vintor::Overlay", "ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!");
const char* const startText = QT_TRANSLATE_NOOP("vintor::Overlay", "Начать игру");
const char* const aboutText = QT_TRANSLATE_NOOP("vintor::Overlay", "Об игре");
const char* const recordsText = QT_TRANSLATE_NOOP("vintor::Overlay", "Рекорды");
const char* const exitText = QT_TRANSLATE_NOOP("vintor::Overlay", "Выход");
const char* const replayLabel = QT_TRANSLATE_NOOP("vintor::Overlay", "Повтор: ");

/// Room for the soft edge that antialiasing adds around a text's glyph box.
constexpr int renderMargin = 2;
/// Enough for every text of a frame plus the recent values of the changing numbers.
constexpr int textCacheSize = 64;

/// The game keeps red in the low byte.
QColor toQColor(Colour colour) {
    // For example, 0x0000FF gives red 255, green 0 and blue 0.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Without a matching translation Qt returns the source text itself, which keptAsWritten() relies
// on.
QString translated(const char* text) {
    return QCoreApplication::translate("vintor::Overlay", text);
}

/// A text left as written keeps its hand-placed spot; a translated one is laid out anew.
bool keptAsWritten(const char* source) {
    // Compares the texts, not the language: a translation equal to its source also keeps the
    // hand-placed spot.
    return translated(source) == QString::fromUtf8(source);
}

QString labelled(const char* label, int value) {
    return translated(label) + QString::number(value);
}

/// Where a translated item answers the pointer: over its drawn text, on the strip of the item it
/// stands for. The texts as written keep the boxes players know.
HotBox textBox(const PlacedText& item, const QFontMetrics& metrics, HotBox asWritten) {
    if (item.asWritten) {
        return asWritten;
    }
    // From the text's first drawn column to its last, glyphs overhanging their advance and
    // antialiased edges included.
    const QRect ink = metrics.boundingRect(item.text);
    // For example, with an advance of 100 and ink from -1 to 101, the edges are -3 and 103; an
    // item at x 350 then answers from 347 to 453.
    const int left = std::min(0, ink.left()) - renderMargin;
    const int right = std::max(metrics.horizontalAdvance(item.text), ink.right()) + renderMargin;
    // The vertical strip can stay as written because placed() moves an item only sideways.
    return {item.at.x() + left, item.at.x() + right, asWritten.top, asWritten.bottom};
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here: the font
// must come before its metrics, the metrics before the placed items, and those before menuBoxes.
// The items are translated here once, so a translator has to be installed before an Overlay is
// made.
Overlay::Overlay(const ImageList& images, TextRendering rendering)
    : images(images), lifes(images.entryByName(pictures::lives.name)),
      about1(images.entryByName(pictures::aboutTitle.name)),
      about2(images.entryByName(pictures::aboutRules.name)),
      about3(images.entryByName(pictures::aboutContacts.name)), rendering(rendering),
      font(overlayFont()), metrics(font), ascent(windowsAscent(font)),
      start(placed(startText, startAt)), about(placed(aboutText, aboutItemAt)),
      records(placed(recordsText, recordsAt)), exit(placed(exitText, exitAt)),
      send(placed(sendText, sendAt)), unfair(placed(unfairText, unfairAt)),
      lost(placed(lostText, lostAt)), result(placed(resultText, resultAt)),
      menuBoxes(measuredHotBoxes()), textCache(textCacheSize) {}

// A translated item keeps only the height of its written spot. "Начать игру" stands at (350, 300);
// a translation 90 pixels wide would go to x 400 - 45 = 355, still at y 300.
PlacedText Overlay::placed(const char* source, QPoint asWrittenAt) const {
    const QString text = translated(source);
    const bool asWritten = keptAsWritten(source);
    return {text, asWritten ? asWrittenAt : centred(text, asWrittenAt.y()), asWritten};
}

QPoint Overlay::centred(const QString& text, int top) const {
    return {fieldCentreX - metrics.horizontalAdvance(text) / 2, top};
}

// Reads the placed items, so it may run only after they are set. The values are positional and
// must follow the order of the fields of MenuHotBoxes. A translated item has the same left and
// right edges for press and hover, but each box keeps its own top and bottom.
MenuHotBoxes Overlay::measuredHotBoxes() const {
    const MenuHotBoxes& known = asWrittenHotBoxes;
    return {textBox(start, metrics, known.startPress),
            textBox(start, metrics, known.startHover),
            textBox(about, metrics, known.aboutPress),
            textBox(about, metrics, known.aboutHover),
            textBox(records, metrics, known.recordsPress),
            textBox(records, metrics, known.recordsHover),
            textBox(exit, metrics, known.exitPress),
            textBox(exit, metrics, known.exitHover),
            textBox(send, metrics, known.sendPress),
            textBox(send, metrics, known.sendHover)};
}

// Later layers cover earlier ones: an about page is painted before the texts, so that the menu and
// the credit stay readable on top of it.
void Overlay::draw(const FrameTarget& target, const GameVariables& vars, int frameRate,
                   const QString& caption) {
    drawSoundIcon(target, vars);
    if (vars.gameMode == GameMode::about) {
        drawAboutPage(target, vars.aboutPage);
    }
    drawTexts(target, vars, frameRate, caption);
    // Depends on the order of the GameMode enumerators, as does the menu's test in drawTexts(); a
    // mode inserted or moved there changes what is shown.
    if (vars.gameMode < GameMode::title) {
        target.drawPicture(images, lifes, lifesAt.x(), lifesAt.y(), 0);
    }
}

// The hover picture goes on top of the plain icon rather than replacing it, and each sound state
// has its own.
void Overlay::drawSoundIcon(const FrameTarget& target, const GameVariables& vars) const {
    const int x = soundIconAt.x();
    const int y = soundIconAt.y();
    const Picture& icon = vars.soundOn ? pictures::soundOn : pictures::soundOff;
    target.drawPicture(images, images.entryAt(icon.index), x, y, 0);
    if (vars.soundHover) {
        const Picture& hover = vars.soundOn ? pictures::soundOnHover : pictures::soundOffHover;
        target.drawPicture(images, images.entryAt(hover.index), x, y, 0);
    }
}

// The bounds are inclusive and must be tested in ascending order: page 7 still shows the rules,
// page 8 and later ones the contacts.
void Overlay::drawAboutPage(const FrameTarget& target, int aboutPage) const {
    if (aboutPage <= lastTitlePage) {
        target.drawPicture(images, about1, aboutAt.x(), aboutAt.y(), 0);
    } else if (aboutPage <= lastRulesPage) {
        target.drawPicture(images, about2, aboutRulesAt.x(), aboutRulesAt.y(), 0);
    } else {
        target.drawPicture(images, about3, aboutAt.x(), aboutAt.y(), 0);
    }
}

// The label counts towards the width limit too; when the line is too long, it is the end of the
// name that gives way to an ellipsis.
QString Overlay::replayCaption(const QString& playerName) const {
    // A name from the table may hold line breaks or runs of blanks; the caption is one line.
    return metrics.elidedText(translated(replayLabel) + playerName.simplified(), Qt::ElideRight,
                              captionMaxWidth);
}

void Overlay::drawTexts(const FrameTarget& target, const GameVariables& vars, int frameRate,
                        const QString& caption) {
    // The painter is local, so painting on the target ends with this method, before draw() adds
    // the lives picture.
    QPainter painter;
    target.beginPainting(painter);
    painter.setFont(font);
    drawText(painter, creditAt, translated(creditText), black);
    if (!caption.isEmpty()) {
        const int left = captionCentreX - metrics.horizontalAdvance(caption) / 2;
        drawText(painter, QPoint(left, captionTop), caption, black);
    }
    // With a limit of four, the banner shows while levelSpawns is 0 to 3.
    if (vars.gameMode == GameMode::playing && vars.levelSpawns < bannerSpawns) {
        // The level number changes the width, so the banner cannot be placed once in the
        // constructor like the fixed items; a translated one is centred anew in each frame.
        const QString banner = labelled(bannerLabel, vars.level);
        drawText(painter, keptAsWritten(bannerLabel) ? bannerAt : centred(banner, bannerAt.y()),
                 banner, black);
    }
    if (showsHud(vars)) {
        drawHud(painter, vars, frameRate);
    }
    if (vars.gameMode == GameMode::gameOver) {
        drawResultPanel(painter, vars);
    }
    if (vars.gameMode > GameMode::playing) {
        drawMenu(painter, vars);
    }
}

// These lines start at fixed spots in every language and grow to the right. The lives are a bare
// number because the picture beside them serves as their label.
void Overlay::drawHud(QPainter& painter, const GameVariables& vars, int frameRate) {
    drawText(painter, hudLevelAt, labelled(levelLabel, vars.level), black);
    drawText(painter, hudScoreAt, labelled(scoreLabel, vars.score), black);
    drawText(painter, hudLivesAt, QString::number(vars.lives), black);
    drawText(painter, hudFpsAt, fpsLabel + QString::number(frameRate), black);
}

void Overlay::drawResultPanel(QPainter& painter, const GameVariables& vars) {
    drawText(painter, lost.at, lost.text, black);
    drawText(painter, result.at, result.text, black);
    drawPanelCounts(painter, vars);
    // At most one of the two texts appears: a sent result hides both, otherwise unfairPlay decides
    // between the offer to send and the red notice.
    if (!vars.resultSent && !vars.unfairPlay) {
        drawText(painter, send.at, send.text, vars.sendColour);
    }
    if (!vars.resultSent && vars.unfairPlay) {
        drawText(painter, unfair.at, unfair.text, red);
    }
}

void Overlay::drawPanelCounts(QPainter& painter, const GameVariables& vars) {
    struct Count {
        const char* label;
        int value;
        QPoint asWrittenAt;
    };
    const std::array counts{Count{scoreLabel, vars.score, panelScoreAt},
                            Count{hitsLabel, vars.hits, panelHitsAt},
                            Count{missesLabel, vars.misses, panelMissesAt},
                            Count{skippedLabel, vars.skipped, panelSkippedAt}};
    // A single translated label is enough to lay out the whole row anew, since its changed width
    // could run into a neighbour left at its fixed spot.
    if (std::ranges::all_of(counts,
                            [](const Count& count) { return keptAsWritten(count.label); })) {
        for (const Count& count : counts) {
            drawText(painter, count.asWrittenAt, labelled(count.label, count.value), black);
        }
        return;
    }
    // Translated counts stand side by side with even gaps, the row centred on the field.
    std::array<QString, counts.size()> texts;
    // Four counts have three gaps, 120 pixels in all. With texts 100, 120, 90 and 110 wide the row
    // is 540 wide, so it starts at 400 - 270 = 130, the second count at 130 + 100 + 40 = 270, and
    // the row ends at 670.
    int rowWidth = panelGap * (static_cast<int>(counts.size()) - 1);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        texts[i] = labelled(counts[i].label, counts[i].value);
        rowWidth += metrics.horizontalAdvance(texts[i]);
    }
    int left = fieldCentreX - rowWidth / 2;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        drawText(painter, QPoint(left, counts[i].asWrittenAt.y()), texts[i], black);
        left += metrics.horizontalAdvance(texts[i]) + panelGap;
    }
}

// Uses the same placed items that menuBoxes was measured from, so each text and the box that
// answers for it stay together.
void Overlay::drawMenu(QPainter& painter, const GameVariables& vars) {
    drawText(painter, start.at, start.text, vars.startColour);
    drawText(painter, about.at, about.text, vars.aboutColour);
    drawText(painter, records.at, records.text, vars.recordsColour);
    drawText(painter, exit.at, exit.text, vars.exitColour);
}

// Both ways put the baseline at topLeft.y() + ascent: direct painting adds the ascent here, while
// a rendered image carries it in its offset.
void Overlay::drawText(QPainter& painter, QPoint topLeft, const QString& text, Colour colour) {
    if (rendering == TextRendering::Direct) {
        painter.setPen(toQColor(colour));
        painter.drawText(topLeft.x(), topLeft.y() + ascent, text);
        return;
    }
    const RenderedText rendered = preRendered(text, colour);
    painter.drawImage(topLeft + rendered.offset, rendered.image);
}

Overlay::RenderedText Overlay::preRendered(const QString& text, Colour colour) {
    // The colour is part of the key, so an item that changes colour under the pointer takes one
    // entry for each colour.
    const TextKey key{text, colour};
    if (const RenderedText* cached = textCache.object(key)) {
        return *cached;
    }
    RenderedText made = render(text, colour);
    // The cache owns the object it is given and may delete it when room runs out, so callers get a
    // copy and never a pointer into the cache. Copies are cheap, as QImage shares its pixels.
    textCache.insert(key, new RenderedText(made));
    return made;
}

Overlay::RenderedText Overlay::render(const QString& text, Colour colour) const {
    // The glyph box relative to the baseline's start, widened for the antialiased edge.
    const QRect box = metrics.boundingRect(text).adjusted(-renderMargin, -renderMargin,
                                                          renderMargin, renderMargin);
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(toQColor(colour));
    // Shifts the baseline's start so that the widened glyph box begins at pixel (0, 0); glyphs
    // that reach left of their origin are not cut off.
    painter.drawText(-box.left(), -box.top(), text);
    painter.end();
    // The offset undoes that shift. With an ascent of 16 and a box top of -14, the image is drawn
    // 2 pixels below the cell's top and has its baseline on row 14, which makes 16 again.
    return {image, QPoint(box.left(), ascent + box.top())};
}

// Works on a copy, so the replay's own variables stay as they were. The sound setting is the
// watcher's, and the recorded pointer leaves no trace: no hover on the icon, and each menu item in
// plain black.
GameVariables watchedVariables(GameVariables replayed, bool watcherSoundOn) {
    replayed.soundOn = watcherSoundOn;
    replayed.soundHover = false;
    for (Colour* colour : {&replayed.startColour, &replayed.aboutColour, &replayed.recordsColour,
                           &replayed.exitColour, &replayed.sendColour}) {
        *colour = black;
    }
    // Marking the result as sent keeps both the offer to send it and the unfair play notice off
    // the result panel.
    replayed.resultSent = true;
    return replayed;
}

} // namespace vintor
