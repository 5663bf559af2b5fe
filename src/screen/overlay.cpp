#include "overlay.h"

#include "game/assets.h"
#include "game_fonts.h"

#include <QColor>
#include <QPainter>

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
constexpr int captionMaxWidth = 440;

const QString creditText = QStringLiteral("© 2026 команда Vintor");
const QString bannerLabel = QStringLiteral("уровень ");
const QString levelLabel = QStringLiteral("уровень: ");
const QString scoreLabel = QStringLiteral("очки: ");
const QString fpsLabel = QStringLiteral("FPS: ");
const QString lostText = QStringLiteral("Вы проиграли!");
const QString resultText = QStringLiteral("Ваш результат:");
const QString hitsLabel = QStringLiteral("попадания: ");
const QString missesLabel = QStringLiteral("промахи: ");
const QString skippedLabel = QStringLiteral("пропущено: ");
const QString sendText = QStringLiteral("ОТПРАВИТЬ РЕЗУЛЬТАТ");
const QString unfairText = QStringLiteral("ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!");
const QString startText = QStringLiteral("Начать игру");
const QString aboutText = QStringLiteral("Об игре");
const QString recordsText = QStringLiteral("Рекорды");
const QString exitText = QStringLiteral("Выход");
const QString replayLabel = QStringLiteral("Повтор: ");

/// Room for the soft edge that antialiasing adds around a text's glyph box.
constexpr int renderMargin = 2;
/// Enough for every text of a frame plus the recent values of the changing numbers.
constexpr int textCacheSize = 64;

/// The game keeps red in the low byte.
QColor toQColor(Colour colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString labelled(const QString& label, int value) {
    return label + QString::number(value);
}

} // namespace

Overlay::Overlay(const ImageList& images, TextRendering rendering)
    : images(images), lifes(images.entryByName(pictures::lives.name)),
      about1(images.entryByName(pictures::aboutTitle.name)),
      about2(images.entryByName(pictures::aboutRules.name)),
      about3(images.entryByName(pictures::aboutContacts.name)), rendering(rendering),
      font(overlayFont()), metrics(font), ascent(windowsAscent(font)), textCache(textCacheSize) {}

void Overlay::draw(const FrameTarget& target, const GameVariables& vars, int frameRate,
                   const QString& caption) {
    drawSoundIcon(target, vars);
    if (vars.gameMode == GameMode::about) {
        drawAboutPage(target, vars.aboutPage);
    }
    drawTexts(target, vars, frameRate, caption);
    if (vars.gameMode < GameMode::title) {
        target.drawPicture(images, lifes, lifesAt.x(), lifesAt.y(), 0);
    }
}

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

void Overlay::drawAboutPage(const FrameTarget& target, int aboutPage) const {
    if (aboutPage <= lastTitlePage) {
        target.drawPicture(images, about1, aboutAt.x(), aboutAt.y(), 0);
    } else if (aboutPage <= lastRulesPage) {
        target.drawPicture(images, about2, aboutRulesAt.x(), aboutRulesAt.y(), 0);
    } else {
        target.drawPicture(images, about3, aboutAt.x(), aboutAt.y(), 0);
    }
}

QString Overlay::replayCaption(const QString& playerName) const {
    // A name from the table may hold line breaks or runs of blanks; the caption is one line.
    return metrics.elidedText(replayLabel + playerName.simplified(), Qt::ElideRight,
                              captionMaxWidth);
}

void Overlay::drawTexts(const FrameTarget& target, const GameVariables& vars, int frameRate,
                        const QString& caption) {
    QPainter painter;
    target.beginPainting(painter);
    painter.setFont(font);
    drawText(painter, creditAt, creditText, black);
    if (!caption.isEmpty()) {
        const int left = captionCentreX - metrics.horizontalAdvance(caption) / 2;
        drawText(painter, QPoint(left, captionTop), caption, black);
    }
    if (vars.gameMode == GameMode::playing && vars.levelSpawns < bannerSpawns) {
        drawText(painter, bannerAt, labelled(bannerLabel, vars.level), black);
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

void Overlay::drawHud(QPainter& painter, const GameVariables& vars, int frameRate) {
    drawText(painter, hudLevelAt, labelled(levelLabel, vars.level), black);
    drawText(painter, hudScoreAt, labelled(scoreLabel, vars.score), black);
    drawText(painter, hudLivesAt, QString::number(vars.lives), black);
    drawText(painter, hudFpsAt, labelled(fpsLabel, frameRate), black);
}

void Overlay::drawResultPanel(QPainter& painter, const GameVariables& vars) {
    drawText(painter, lostAt, lostText, black);
    drawText(painter, resultAt, resultText, black);
    drawText(painter, panelScoreAt, labelled(scoreLabel, vars.score), black);
    drawText(painter, panelHitsAt, labelled(hitsLabel, vars.hits), black);
    drawText(painter, panelMissesAt, labelled(missesLabel, vars.misses), black);
    drawText(painter, panelSkippedAt, labelled(skippedLabel, vars.skipped), black);
    if (!vars.resultSent && !vars.unfairPlay) {
        drawText(painter, sendAt, sendText, vars.sendColour);
    }
    if (!vars.resultSent && vars.unfairPlay) {
        drawText(painter, unfairAt, unfairText, red);
    }
}

void Overlay::drawMenu(QPainter& painter, const GameVariables& vars) {
    drawText(painter, startAt, startText, vars.startColour);
    drawText(painter, aboutItemAt, aboutText, vars.aboutColour);
    drawText(painter, recordsAt, recordsText, vars.recordsColour);
    drawText(painter, exitAt, exitText, vars.exitColour);
}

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
    const TextKey key{text, colour};
    if (const RenderedText* cached = textCache.object(key)) {
        return *cached;
    }
    RenderedText made = render(text, colour);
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
    painter.drawText(-box.left(), -box.top(), text);
    painter.end();
    return {image, QPoint(box.left(), ascent + box.top())};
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
