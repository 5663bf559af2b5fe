// The rules' part of one frame tick on a busy late level, timed in one program that builds both
// natively and to WebAssembly: every sprite steps and runs its collision pass, the dead are
// purged and every sprite hands its frame to the canvas. The scene is bench/frame's late-game
// one, every ball turning a frame every tick: the worst case of play.
// Prints the median microseconds a tick over several rounds; bench/web_tick.sh runs both builds.

#include "game/game.h"
#include "game/sprites.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace vintor;

/// Ticks a round, and rounds; the median round is reported, so one stalled round on a shared
/// machine does not move the figure.
constexpr int ticksPerRound = 2000;
constexpr int rounds = 15;

/// The ball grid: ten columns of six, close enough that neighbours overlap as in play.
constexpr int ballCount = 60;
constexpr int gridColumns = 10;
constexpr int gridLeft = 20;
constexpr int gridTop = 10;
constexpr int columnSpacing = 70;
constexpr int rowSpacing = 64;
/// Ball frames that show most of a ball, so none is young enough to withdraw from a neighbour.
constexpr int firstFullFrame = 2;
constexpr int fullFrames = 20;
/// Balls age at the late levels' pace.
constexpr double fastBall = 0.04;
/// Quick clicks in a row below the balls, so none of them hits anything.
constexpr int shotCount = 6;
constexpr int shotsLeft = 60;
constexpr int shotSpacing = 100;
constexpr int shotsY = 520;
/// Popups spread by strides that share no factor with the field.
constexpr int popupCount = 20;
constexpr int popupStrideX = 97;
constexpr int popupStrideY = 53;
constexpr int popupAcross = 660;
constexpr int popupDown = 360;
/// The bonus right of the shots and below the balls.
constexpr double bonusX = 700;
constexpr double bonusY = 480;

/// A world in which nothing is heard and no time passes.
class SilentPlatform final : public Platform {
public:
    void startPlayback(Sound) override {}
    void stopPlayback(Sound) override {}
    void setCursor(Cursor) override {}
    void setTimerInterval(SpawnTimer, int) override {}
    GameTicket newGameTicket() override { return {}; }
    std::int64_t clockMs() override { return 0; }
    void blockThread(int) override {}
};

/// Takes every frame handed to it, so that the drawing stage cannot be left out.
class TallyCanvas final : public SpriteCanvas {
public:
    void drawFrame(int imageIndex, int frame, int x, int y) override {
        tally += imageIndex + frame + x + y;
    }
    std::int64_t tally = 0;
};

/// Lets every sprite but the background go and makes the scene again, the balls a frame further
/// on odd ticks: shots end and popups rise, so each tick gets a fresh scene.
void rebuildScene(Game& game, int tick) {
    SpriteEngine& engine = game.sprites;
    for (std::size_t i = 0; i < engine.count(); ++i) {
        if (dynamic_cast<const Background*>(&engine.at(i)) == nullptr) {
            engine.at(i).markDead();
        }
    }
    engine.purgeDead();
    for (int i = 0; i < ballCount; ++i) {
        makeBall(game, gridLeft + (i % gridColumns) * columnSpacing,
                 gridTop + (i / gridColumns) * rowSpacing, fastBall)
            .framePos = firstFullFrame + i % fullFrames + tick % 2;
    }
    for (int i = 0; i < shotCount; ++i) {
        makeShot(game, shotsLeft + i * shotSpacing, shotsY);
    }
    const std::array<ImageFrames, 4> popupPictures{game.images.hitPopups[0],
                                                   game.images.hitPopups[1],
                                                   game.images.hitPopups[2], game.images.miss};
    for (int i = 0; i < popupCount; ++i) {
        showPopup(game, popupPictures[i % popupPictures.size()],
                  30 + (i * popupStrideX) % popupAcross, 20 + (i * popupStrideY) % popupDown);
    }
    makeBonus(game, bonusX, bonusY);
}

} // namespace

int main() {
    SilentPlatform platform;
    Game game(platform);
    game.createBackground();
    game.startGame();
    TallyCanvas canvas;
    using Clock = std::chrono::steady_clock;
    std::vector<double> roundMicroseconds;
    int tick = 0;
    for (int round = 0; round < rounds; ++round) {
        Clock::duration spent{};
        for (int i = 0; i < ticksPerRound; ++i) {
            rebuildScene(game, tick++);
            const Clock::time_point start = Clock::now();
            game.moveSprites();
            game.drawSprites(canvas);
            spent += Clock::now() - start;
        }
        roundMicroseconds.push_back(std::chrono::duration<double, std::micro>(spent).count() /
                                    ticksPerRound);
    }
    std::nth_element(roundMicroseconds.begin(), roundMicroseconds.begin() + rounds / 2,
                     roundMicroseconds.end());
    // The tally goes out too, so that no compiler drops the drawing as unused.
    std::printf("late-game tick: %.2f us (%zu sprites, tally %lld)\n",
                roundMicroseconds[rounds / 2], game.sprites.count(),
                static_cast<long long>(canvas.tally));
    return 0;
}
