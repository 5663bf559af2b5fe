#include "frame/glyph_font.h"
#include "frame/overlay.h"
#include "frame/pointer_input.h"
#include "game/game_variables.h"
#include "media/image_list.h"
#include "screen/game_fonts.h"
#include "support/composed_frame.h"
#include "support/game_mode_printing.h"
#include "support/image_differences.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

/// A flat colour that no picture and no text of the overlay uses.
const QRgb backdrop = qRgb(128, 128, 128);
/// Pixels a text or picture must at least leave to count as drawn.
constexpr int minimumInk = 10;

class Overlays : public testing::Test {
protected:
    static void SetUpTestSuite() {
        registerGameFonts();
        images = std::make_unique<ImageList>(QStringLiteral(VINTOR_PICTURES_DIR));
    }
    static void TearDownTestSuite() { images.reset(); }

    static QImage backdropSurface() {
        QImage surface(800, 600, QImage::Format_RGB32);
        surface.fill(backdrop);
        return surface;
    }

    /// A game in `mode` with distinct counters and every colour black.
    static GameVariables inMode(GameMode mode) {
        GameVariables vars;
        vars.gameMode = mode;
        vars.soundOn = true;
        vars.level = 3;
        vars.score = 42;
        vars.lives = 7;
        vars.hits = 11;
        vars.misses = 2;
        vars.skipped = 5;
        return vars;
    }

    /// The overlay with the words as written, as the frame library draws it.
    static Overlay writtenOverlay() { return Overlay(images->pictureSet(), glyphs); }

    static QImage render(const GameVariables& vars, int frameRate = 60) {
        QImage surface = backdropSurface();
        drawOverlay(writtenOverlay(), surface, vars, frameRate);
        return surface;
    }

    static int countPixels(const QImage& image, const QRect& area, auto matches) {
        int count = 0;
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                count += matches(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    static int countColour(const QImage& image, const QRect& area, QRgb colour) {
        return countPixels(image, area, [colour](QRgb pixel) { return pixel == colour; });
    }

    static int countInk(const QImage& image, const QRect& area) {
        return countPixels(image, area, [](QRgb pixel) { return pixel != backdrop; });
    }

    /// `expected` with `entry` drawn on it as the overlay would, for comparing a region.
    static QImage withPicture(QImage expected, const char* entry, QPoint at) {
        images->draw(images->entryByName(entry), expected, at.x(), at.y(), 0);
        return expected;
    }

    static bool sameRegion(const QImage& a, const QImage& b, const QRect& region) {
        return a.copy(region) == b.copy(region);
    }

    static inline std::unique_ptr<ImageList> images;
    static inline const GlyphFont glyphs{overlayGlyphs};
};

/// One element of the overlay, the area it occupies and the modes that show it.
struct Element {
    const char* name;
    QRect area;
    std::vector<int> modes;
    /// Texts are checked by their colour, pictures by any change of the backdrop.
    bool isText;
};

std::vector<Element> overlayElements(const GameVariables& vars) {
    const auto text = [](QPoint at, const QString& string) {
        // The character cell reaches a Windows ascent above the baseline.
        const QFontMetrics metrics(overlayFont());
        const int cellHeight = windowsAscent(overlayFont()) + metrics.descent();
        return QRect(at, QSize(metrics.horizontalAdvance(string), cellHeight));
    };
    const auto number = [](int value) { return QString::number(value); };
    return {
        {"sound icon", QRect(20, 565, 50, 30), {0, 1, 2, 3}, false},
        {"about page", QRect(90, 20, 600, 250), {3}, false},
        {"credit", QRect(200, 570, 150, 20), {0, 1, 2, 3}, true},
        {"banner", text({340, 100}, "уровень " + number(vars.level)), {0}, true},
        {"HUD level", text({20, 20}, "уровень: " + number(vars.level)), {0, 1}, true},
        {"HUD score", text({20, 40}, "очки: " + number(vars.score)), {0, 1}, true},
        {"HUD lives", text({760, 18}, number(vars.lives)), {0, 1}, true},
        {"FPS", text({720, 570}, "FPS: 60"), {0, 1}, true},
        {"lost", text({340, 100}, "Вы проиграли!"), {1}, true},
        {"result", text({338, 150}, "Ваш результат:"), {1}, true},
        {"panel score", text({100, 170}, "очки: " + number(vars.score)), {1}, true},
        {"panel hits", text({240, 170}, "попадания: " + number(vars.hits)), {1}, true},
        {"panel misses", text({400, 170}, "промахи: " + number(vars.misses)), {1}, true},
        {"panel skipped", text({550, 170}, "пропущено: " + number(vars.skipped)), {1}, true},
        {"send", text({300, 200}, "ОТПРАВИТЬ РЕЗУЛЬТАТ"), {1}, true},
        {"unfair", text({250, 200}, "ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!"), {}, true},
        {"start", text({350, 300}, "Начать игру"), {1, 2, 3}, true},
        {"about item", text({367, 330}, "Об игре"), {1, 2, 3}, true},
        {"records", text({363, 360}, "Рекорды"), {1, 2, 3}, true},
        {"exit", text({372, 390}, "Выход"), {1, 2, 3}, true},
        {"lives icon", QRect(730, 20, 20, 16), {0, 1}, false},
    };
}

class OverlayModes : public Overlays, public testing::WithParamInterface<GameMode> {};

// Catches an element shown in the wrong mode, drawn at the wrong place, or missing.
TEST_P(OverlayModes, ShowExactlyTheElementsOfTheMode) {
    const GameVariables vars = inMode(GetParam());
    const QImage frame = render(vars);
    const std::vector<Element> elements = overlayElements(vars);
    QRegion shown;
    for (const Element& element : elements) {
        if (std::ranges::count(element.modes, static_cast<int>(vars.gameMode)) == 0) {
            continue;
        }
        const int ink = element.isText ? countColour(frame, element.area, qRgb(0, 0, 0))
                                       : countInk(frame, element.area);
        EXPECT_GE(ink, minimumInk) << element.name;
        // Antialiasing and bold overhang may reach just past the advance box.
        shown += element.area.adjusted(-2, -2, 2, 2);
    }
    for (const Element& element : elements) {
        if (std::ranges::count(element.modes, static_cast<int>(vars.gameMode)) != 0) {
            continue;
        }
        for (const QRect& free : QRegion(element.area).subtracted(shown)) {
            EXPECT_EQ(countInk(frame, free), 0) << element.name << " drawn";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, OverlayModes,
                         testing::Values(GameMode::playing, GameMode::gameOver, GameMode::title,
                                         GameMode::about),
                         testing::PrintToStringParamName());

// Catches the hover picture drawn under the icon, the wrong icon for the switch, or an index
// mix-up between the plain and the red loudspeakers.
TEST_F(Overlays, SoundIconFollowsSwitchAndHover) {
    struct Case {
        bool soundOn;
        bool soundHover;
        const char* icon;
        const char* hoverIcon;
    };
    const Case cases[] = {
        {false, false, "zvukoff", nullptr},
        {true, false, "zvukon", nullptr},
        {false, true, "zvukoff", "zvukselectoff"},
        {true, true, "zvukon", "zvukselecton"},
    };
    const QRect iconArea(20, 565, 50, 30);
    for (const Case& c : cases) {
        GameVariables vars = inMode(GameMode::title);
        vars.soundOn = c.soundOn;
        vars.soundHover = c.soundHover;
        QImage expected = withPicture(backdropSurface(), c.icon, iconArea.topLeft());
        if (c.hoverIcon != nullptr) {
            expected = withPicture(expected, c.hoverIcon, iconArea.topLeft());
        }
        EXPECT_TRUE(sameRegion(render(vars), expected, iconArea)) << c.icon << " " << c.soundHover;
    }
}

// Catches the wrong page for a tick of the about timer, or the rules page at the others' place.
TEST_F(Overlays, AboutPageFollowsThePageCounter) {
    struct Case {
        int aboutPage;
        const char* page;
        QPoint at;
    };
    const Case cases[] = {
        {0, "about1", {90, 20}},  {1, "about1", {90, 20}}, {2, "about2", {100, 20}},
        {7, "about2", {100, 20}}, {8, "about3", {90, 20}}, {10, "about3", {90, 20}},
    };
    const QRect pagesArea(90, 20, 610, 250);
    for (const Case& c : cases) {
        GameVariables vars = inMode(GameMode::about);
        vars.aboutPage = c.aboutPage;
        const QImage expected = withPicture(backdropSurface(), c.page, c.at);
        EXPECT_TRUE(sameRegion(render(vars), expected, pagesArea)) << c.aboutPage;
    }
}

// Catches the banner outliving the first four spawns of a level or showing outside play.
TEST_F(Overlays, LevelBannerOnlyDuringFirstSpawnsOfPlay) {
    struct Case {
        GameMode mode;
        int levelSpawns;
        bool shown;
    };
    const Case cases[] = {
        {GameMode::playing, 0, true},   {GameMode::playing, 3, true}, {GameMode::playing, 4, false},
        {GameMode::gameOver, 0, false}, {GameMode::title, 0, false},  {GameMode::about, 0, false},
    };
    for (const Case& c : cases) {
        GameVariables withBanner = inMode(c.mode);
        withBanner.levelSpawns = c.levelSpawns;
        GameVariables later = withBanner;
        later.levelSpawns = 100;
        const QRect changed = differences(render(withBanner), render(later));
        EXPECT_EQ(!changed.isEmpty(), c.shown) << static_cast<int>(c.mode) << " " << c.levelSpawns;
        if (c.shown) {
            EXPECT_TRUE(QRect(338, 98, 120, 24).contains(changed)) << changed.x();
        }
    }
}

// Catches a number drawn at another element's place, or a stale number from the text cache.
TEST_F(Overlays, EachNumberIsDrawnInItsOwnPlace) {
    struct Case {
        const char* name;
        int GameVariables::*counter;
        std::vector<QRect> areas;
    };
    const std::vector<Case> cases{
        {"level", &GameVariables::level, {QRect(20, 20, 140, 20)}},
        {"score", &GameVariables::score, {QRect(20, 40, 140, 20), QRect(100, 170, 130, 20)}},
        {"lives", &GameVariables::lives, {QRect(760, 18, 40, 20)}},
        {"hits", &GameVariables::hits, {QRect(240, 170, 150, 20)}},
        {"misses", &GameVariables::misses, {QRect(400, 170, 140, 20)}},
        {"skipped", &GameVariables::skipped, {QRect(550, 170, 150, 20)}},
    };
    GameVariables before = inMode(GameMode::gameOver);
    before.levelSpawns = 100;
    QImage surface = backdropSurface();
    // One overlay for all frames, as in the game, so its texts must follow the numbers.
    const Overlay overlay = writtenOverlay();
    drawOverlay(overlay, surface, before, 60);
    for (const Case& c : cases) {
        GameVariables after = before;
        after.*c.counter += 17;
        QImage next = backdropSurface();
        drawOverlay(overlay, next, after, 60);
        QRegion changed;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (surface.pixel(x, y) != next.pixel(x, y)) {
                    changed += QRect(x, y, 1, 1);
                }
            }
        }
        QRegion allowed;
        for (const QRect& area : c.areas) {
            EXPECT_FALSE((changed & area).isEmpty()) << c.name << " at " << area.x();
            allowed += area;
        }
        EXPECT_TRUE(changed.subtracted(allowed).isEmpty()) << c.name;
        EXPECT_EQ(next, render(after)) << c.name;
    }
    GameVariables fps = before;
    QImage faster = backdropSurface();
    drawOverlay(overlay, faster, fps, 99);
    EXPECT_TRUE(QRect(720, 570, 80, 20).contains(differences(surface, faster)));
}

// Catches a text that keeps an earlier colour after it changed, as when the pointer leaves an
// item.
TEST_F(Overlays, TextsFollowColourChanges) {
    const Overlay overlay = writtenOverlay();
    for (Colour colour : {black, red, black, white}) {
        GameVariables vars = inMode(GameMode::title);
        vars.startColour = colour;
        vars.exitColour = colour;
        QImage frame = backdropSurface();
        drawOverlay(overlay, frame, vars, 60);
        EXPECT_EQ(frame, render(vars)) << colour;
    }
}

// Catches red and blue swapped (the game keeps red in the low byte) or an item in another's colour.
TEST_F(Overlays, MenuAndSendTakeTheirColours) {
    GameVariables vars = inMode(GameMode::gameOver);
    vars.startColour = red;
    vars.aboutColour = 0x00FF00;
    vars.recordsColour = 0xFF0000;
    vars.exitColour = white;
    vars.sendColour = 0x00FFFF;
    const QImage frame = render(vars);
    struct Case {
        const char* name;
        QRect area;
        QRgb colour;
    };
    const Case cases[] = {
        {"start", QRect(350, 300, 102, 20), qRgb(255, 0, 0)},
        {"about", QRect(367, 330, 70, 20), qRgb(0, 255, 0)},
        {"records", QRect(363, 360, 72, 20), qRgb(0, 0, 255)},
        {"exit", QRect(372, 390, 55, 20), qRgb(255, 255, 255)},
        {"send", QRect(300, 200, 220, 20), qRgb(255, 255, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_GE(countColour(frame, c.area, c.colour), minimumInk) << c.name;
    }
}

// Catches the send item shown after sending or in an unfair game, or the warning shown wrongly.
TEST_F(Overlays, ResultPanelOffersSendingOnlyForAnUnsentFairGame) {
    const QRect sendRow(240, 196, 330, 28);
    for (bool resultSent : {false, true}) {
        for (bool unfairPlay : {false, true}) {
            GameVariables vars = inMode(GameMode::gameOver);
            vars.sendColour = 0x00FF00;
            vars.resultSent = resultSent;
            vars.unfairPlay = unfairPlay;
            const QImage frame = render(vars);
            const int sendInk = countColour(frame, sendRow, qRgb(0, 255, 0));
            const int warningInk = countColour(frame, sendRow, qRgb(255, 0, 0));
            EXPECT_EQ(sendInk >= minimumInk, !resultSent && !unfairPlay);
            EXPECT_EQ(warningInk >= minimumInk, !resultSent && unfairPlay);
            if (resultSent) {
                EXPECT_EQ(countInk(frame, sendRow), 0);
            }
        }
    }
}

// Catches the overlay drawn before the sprites: HUD text and lives icon lie on top of balls.
TEST_F(Overlays, OverlayLiesOverTheSprites) {
    const ImageEntry& ball = images->entryByName("shar");
    QImage surface = backdropSurface();
    constexpr int fullBall = 21;
    images->draw(ball, surface, 0, 0, fullBall);
    images->draw(ball, surface, 690, 0, fullBall);
    const QImage sprites = surface;
    const Overlay overlay = writtenOverlay();
    drawOverlay(overlay, surface, inMode(GameMode::playing), 60);

    const QRect hudOverBall(20, 20, 60, 20);
    ASSERT_EQ(countColour(sprites, hudOverBall, qRgb(0, 0, 0)), 0);
    EXPECT_GE(countColour(surface, hudOverBall, qRgb(0, 0, 0)), minimumInk);
    const QRect livesIcon(730, 20, 20, 16);
    EXPECT_TRUE(sameRegion(surface, withPicture(sprites, "lifes", livesIcon.topLeft()), livesIcon));
}

// Catches a watched game's caption drawn over the HUD's level or lives, off centre, on more
// than one line, or a long name running into the HUD.
TEST_F(Overlays, ReplayCaptionStaysCentredBetweenLevelAndLives) {
    const Overlay overlay = writtenOverlay();
    const GameVariables vars = inMode(GameMode::playing);
    const QImage plain = render(vars);
    const std::string longName = QString(36, QChar(u'Ж')).toStdString();
    for (const std::string& name : {std::string("Тестер"), std::string("Тес\n  тер"), longName}) {
        const std::string caption = overlay.replayCaption(name);
        QImage surface = backdropSurface();
        drawOverlay(overlay, surface, vars, 60, caption);
        const QRect drawn = differences(plain, surface);
        ASSERT_FALSE(drawn.isEmpty()) << caption;
        EXPECT_TRUE(QRect(160, 18, 560, 24).contains(drawn)) << caption;
        EXPECT_LE(std::abs(drawn.center().x() - 400), 3) << caption;
    }
    EXPECT_EQ(overlay.replayCaption("Тес\n  тер"), "Повтор: Тес тер");
    EXPECT_TRUE(overlay.replayCaption(longName).ends_with("…"));
}

// Catches a watched game that offers its result for sending, lights its menu as it was left,
// or shows the loudspeaker of the re-played game instead of the watcher's own switch.
TEST_F(Overlays, AWatchedGameShowsTheWatchersLoudspeakerAndNoSendItem) {
    GameVariables replayed = inMode(GameMode::gameOver);
    replayed.startColour = white;
    replayed.sendColour = red;
    replayed.soundHover = true;
    for (const bool soundOn : {false, true}) {
        const GameVariables shown = watchedVariables(replayed, soundOn);
        GameVariables expected = inMode(GameMode::gameOver);
        expected.soundOn = soundOn;
        expected.resultSent = true;
        EXPECT_EQ(shown, expected) << soundOn;
        const QImage frame = render(shown);
        EXPECT_EQ(countInk(frame, QRect(300, 200, 220, 20)), 0) << soundOn;
    }
}

// Catches texts placed by their baseline instead of their top-left corner, and texts too wide
// for the Tahoma metrics that the press boxes were laid out for. The unfair-play message answers
// no press; its box is its own stretch of the send row.
TEST_F(Overlays, TextsStartAtTheirCornerInsideTheirPressBoxes) {
    struct Case {
        const char* name;
        std::uint32_t GameVariables::*colour;
        QPoint at;
        HotBox press;
        bool unfairPlay;
    };
    const Case cases[] = {
        {"start", &GameVariables::startColour, {350, 300}, {350, 452, 295, 320}, false},
        {"about", &GameVariables::aboutColour, {367, 330}, {365, 435, 320, 350}, false},
        {"records", &GameVariables::recordsColour, {363, 360}, {363, 435, 350, 380}, false},
        {"exit", &GameVariables::exitColour, {372, 390}, {370, 425, 380, 410}, false},
        {"send", &GameVariables::sendColour, {300, 200}, {290, 520, 195, 220}, false},
        {"unfair", nullptr, {250, 200}, {249, 560, 195, 220}, true},
    };
    for (const Case& c : cases) {
        GameVariables dark = inMode(GameMode::gameOver);
        dark.unfairPlay = c.unfairPlay;
        GameVariables lit = dark;
        // The unfair-play message is always red: compare it with its absence instead.
        if (c.unfairPlay) {
            dark.resultSent = true;
        } else {
            lit.*c.colour = white;
        }
        // White against black tells every pixel the text touches, however faintly.
        const QRect ink = differences(render(dark), render(lit));
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_TRUE(c.press.contains(ink.left(), ink.top())) << c.name;
        EXPECT_TRUE(c.press.contains(ink.right(), ink.bottom())) << c.name;
        EXPECT_LE(ink.left() - c.at.x(), 3) << c.name;
        EXPECT_GE(ink.top() - c.at.y(), 0) << c.name;
        EXPECT_LE(ink.top() - c.at.y(), 6) << c.name;
    }
}

/// A text of the overlay where it stands on the screen of `mode`.
struct PlacedText {
    const char* name;
    GameMode mode;
    QPoint at;
    QString text;
    QRgb colour;
};

void PrintTo(const PlacedText& c, std::ostream* os) {
    *os << c.name;
}

class TextInPlace : public Overlays, public testing::WithParamInterface<PlacedText> {};

// Catches a wrong word, a lost space or colon, or a text moved from its place: each must look
// exactly like the same string drawn at its top-left corner, the baseline a Windows ascent below.
TEST_P(TextInPlace, LooksLikeTheSameStringDrawnAtItsCorner) {
    const PlacedText& c = GetParam();
    GameVariables vars = inMode(c.mode);
    vars.unfairPlay = c.colour == qRgb(255, 0, 0);
    const QImage frame = render(vars);
    const QFont font = overlayFont();
    const QFontMetrics metrics(font);
    QImage expected = backdropSurface();
    QPainter painter(&expected);
    painter.setFont(font);
    painter.setPen(QColor(c.colour));
    painter.drawText(c.at.x(), c.at.y() + windowsAscent(font), c.text);
    painter.end();
    const QRect line(c.at.x() - 3, c.at.y(), metrics.horizontalAdvance(c.text) + 6, 19);
    int worst = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const QRgb a = frame.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GE(countColour(expected, line, c.colour), minimumInk);
}

INSTANTIATE_TEST_SUITE_P(
    HudAndPanel, TextInPlace,
    testing::Values(
        PlacedText{"hudLevel", GameMode::playing, {20, 20}, "уровень: 3", qRgb(0, 0, 0)},
        PlacedText{"hudScore", GameMode::playing, {20, 40}, "очки: 42", qRgb(0, 0, 0)},
        PlacedText{"hudLives", GameMode::gameOver, {760, 18}, "7", qRgb(0, 0, 0)},
        PlacedText{"hudFps", GameMode::playing, {720, 570}, "FPS: 60", qRgb(0, 0, 0)},
        PlacedText{"banner", GameMode::playing, {340, 100}, "уровень 3", qRgb(0, 0, 0)},
        PlacedText{"lost", GameMode::gameOver, {340, 100}, "Вы проиграли!", qRgb(0, 0, 0)},
        PlacedText{"result", GameMode::gameOver, {338, 150}, "Ваш результат:", qRgb(0, 0, 0)},
        PlacedText{"panelScore", GameMode::gameOver, {100, 170}, "очки: 42", qRgb(0, 0, 0)},
        PlacedText{"panelHits", GameMode::gameOver, {240, 170}, "попадания: 11", qRgb(0, 0, 0)},
        PlacedText{"panelMisses", GameMode::gameOver, {400, 170}, "промахи: 2", qRgb(0, 0, 0)},
        PlacedText{"panelSkipped", GameMode::gameOver, {550, 170}, "пропущено: 5", qRgb(0, 0, 0)},
        PlacedText{"send", GameMode::gameOver, {300, 200}, "ОТПРАВИТЬ РЕЗУЛЬТАТ", qRgb(0, 0, 0)},
        PlacedText{"unfair",
                   GameMode::gameOver,
                   {250, 200},
                   "ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!",
                   qRgb(255, 0, 0)},
        PlacedText{"start", GameMode::title, {350, 300}, "Начать игру", qRgb(0, 0, 0)},
        PlacedText{"exit", GameMode::title, {372, 390}, "Выход", qRgb(0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches an ascent cut off instead of rounded: the baseline would sit a pixel high for faces
// whose Windows ascent ends past a half pixel.
TEST(GameFonts, WindowsAscentIsRoundedToTheNearestPixel) {
    struct Case {
        const char* family;
        int pixelSize;
        int ascent;
    };
    // Both faces have 2048 units to the em: DejaVu Sans's Windows ascent is 1901 (14.85 px at
    // 16 px), Liberation Sans's 1854 (14.48 px).
    const Case cases[] = {{"DejaVu Sans", 16, 15}, {"Liberation Sans", 16, 14}};
    for (const Case& c : cases) {
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.pixelSize);
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << "not installed";
        EXPECT_EQ(windowsAscent(font), c.ascent) << c.family;
    }
}

// Catches a bold face with the strokes of the regular one, as Wine's Tahoma Bold has: the menu
// and the HUD would look light.
TEST(GameFonts, BoldIsVisiblyBolderThanRegular) {
    registerGameFonts();
    const auto ink = [](const QFont& font) {
        const QString text = QStringLiteral("Начать игру Выход");
        QImage image(300, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(5, 20, text);
        painter.end();
        double total = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                total += 255 - qGray(image.pixel(x, y));
            }
        }
        return total;
    };
    QFont regular = overlayFont();
    regular.setBold(false);
    EXPECT_GE(ink(overlayFont()), 1.3 * ink(regular));
}

// Catches a missing registration of the Tahoma files, which would shift every menu text.
TEST(GameFonts, OverlayFontIsBoldSixteenPixelTahoma) {
    registerGameFonts();
    const QFontInfo info(overlayFont());
    EXPECT_EQ(info.family(), "Tahoma");
    EXPECT_TRUE(info.bold());
    EXPECT_EQ(info.pixelSize(), 16);
    EXPECT_EQ(QFontInfo(windowFont()).family(), "Tahoma");
}

} // namespace
} // namespace vintor::test
