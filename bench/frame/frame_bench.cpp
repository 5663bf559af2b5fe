#include "frame_bench.h"

#include "game/sprites.h"

#include <QCoreApplication>
#include <QWindow>

namespace vintor::frame_bench {

namespace {

/// The ball grid: ten columns of six, close enough that neighbours overlap as in play.
constexpr int gridColumns = 10;
constexpr int gridLeft = 20;
constexpr int gridTop = 10;
constexpr int columnSpacing = 70;
constexpr int rowSpacing = 64;
/// Ball frames that show most of a ball.
constexpr int firstFullFrame = 2;
constexpr int lastFullFrame = 21;

/// Popups are spread by stepping through the field in strides that share no factor with it.
constexpr int popupLeft = 30;
constexpr int popupTop = 20;
constexpr int popupAcross = 660;
constexpr int popupDown = 360;
constexpr int popupStrideX = 97;
constexpr int popupStrideY = 53;

/// A long game: a late level with plenty scored, missed and let go.
constexpr int lateLevel = 12;
constexpr int lateScore = 1234;
constexpr int lateHits = 321;
constexpr int lateMisses = 17;
constexpr int lateSkipped = 3;

} // namespace

std::vector<Placed> ballPlaces() {
    std::vector<Placed> places;
    constexpr int fullFrames = lastFullFrame - firstFullFrame + 1;
    for (int i = 0; i < ballCount; ++i) {
        places.push_back({gridLeft + (i % gridColumns) * columnSpacing,
                          gridTop + (i / gridColumns) * rowSpacing,
                          firstFullFrame + i % fullFrames});
    }
    return places;
}

std::vector<Placed> popupPlaces() {
    std::vector<Placed> places;
    for (int i = 0; i < popupCount; ++i) {
        places.push_back({popupLeft + (i * popupStrideX) % popupAcross,
                          popupTop + (i * popupStrideY) % popupDown, 0});
    }
    return places;
}

void setLateGameTallies(GameVariables& vars) {
    vars.level = lateLevel;
    vars.score = lateScore;
    vars.hits = lateHits;
    vars.misses = lateMisses;
    vars.skipped = lateSkipped;
}

void startLateGame(Game& game) {
    game.startGame();
    setLateGameTallies(game.vars);
    for (const Placed& place : ballPlaces()) {
        makeBall(game, place.x, place.y, 0).framePos = place.frame;
    }
}

void showOnScreen(QWidget& window) {
    window.show();
    while (!window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void handlePostedEvents() {
    // Handing on one kind of event alone would leave the entries of the others in Qt's queue,
    // which then grows with every tick and makes each later hand-on slower.
    QCoreApplication::sendPostedEvents();
}

QImage blankSurface() {
    QImage surface(surfaceWidth, surfaceHeight, surfaceFormat);
    surface.fill(Qt::black);
    return surface;
}

ImageList boundPictures() {
    return ImageList();
}

} // namespace vintor::frame_bench
