#include "game/sprite_engine.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

using Log = std::vector<std::string>;

/// A sprite that writes its steps, reactions and its end into a shared log.
class Probe : public ImageSprite {
public:
    Probe(Log& log, std::string name, double left, double top, int size)
        : log(log), name(std::move(name)) {
        x = left;
        y = top;
        width = size;
        height = size;
    }
    ~Probe() override { log.push_back("free " + name); }

    void advance(int count) override {
        log.push_back("step " + name);
        if (onStep) {
            onStep(*this);
        }
        ImageSprite::advance(count);
    }
    void onCollision(Sprite& other) override {
        log.push_back(name + " meets " + static_cast<Probe&>(other).name);
        markDead();
    }

    Log& log;
    std::string name;
    std::function<void(Probe&)> onStep;
};

class SpriteEngineTest : public ::testing::Test {
protected:
    Probe& probe(const std::string& name, double left = 0, double top = 0, int size = 10) {
        return engine.add<Probe>(log, name, left, top, size);
    }

    std::vector<std::string> drawOrderNames() const {
        std::vector<std::string> names;
        for (const Sprite* sprite : engine.drawOrder()) {
            names.push_back(static_cast<const Probe*>(sprite)->name);
        }
        return names;
    }

    std::vector<std::string> spriteListNames() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < engine.count(); ++i) {
            names.push_back(static_cast<const Probe&>(engine.at(i)).name);
        }
        return names;
    }

    Log log;
    SpriteEngine engine;
};

// Catches a draw order that is not "before the first of equal or higher depth": the newest of
// a layer must lie underneath, and setDepth to the same value must not move a sprite.
TEST_F(SpriteEngineTest, DrawOrderPutsNewestOfALayerUnderneath) {
    probe("fon");
    probe("ball1").setDepth(2);
    probe("popup1").setDepth(1);
    Probe& shot = probe("shot");
    shot.setDepth(2);
    probe("ball2").setDepth(2);
    probe("popup2").setDepth(1);
    EXPECT_EQ(drawOrderNames(),
              (std::vector<std::string>{"fon", "popup2", "popup1", "ball2", "shot", "ball1"}));

    shot.setDepth(2);
    EXPECT_EQ(drawOrderNames()[4], "shot");
    shot.setDepth(1);
    EXPECT_EQ(drawOrderNames(),
              (std::vector<std::string>{"fon", "shot", "popup2", "popup1", "ball2", "ball1"}));
    EXPECT_EQ(spriteListNames(),
              (std::vector<std::string>{"fon", "ball1", "popup1", "shot", "ball2", "popup2"}));
}

// Catches a purge that frees in the wrong order, frees a sprite twice when it was marked
// twice, or disturbs the creation order of the survivors.
TEST_F(SpriteEngineTest, PurgeFreesLastMarkedFirstAndKeepsTheRestInOrder) {
    Probe& a = probe("a");
    probe("b");
    Probe& c = probe("c");
    probe("d");
    c.markDead();
    a.markDead();
    c.markDead();
    EXPECT_TRUE(a.dead());
    engine.purgeDead();
    EXPECT_EQ(log, (Log{"free a", "free c"}));
    EXPECT_EQ(spriteListNames(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(drawOrderNames(), (std::vector<std::string>{"d", "b"}));
}

// Catches a walk that steps sprites made during it, or that skips sprites already marked dead.
TEST_F(SpriteEngineTest, MoveAllStepsWhatExistedAtItsStart) {
    Probe& parent = probe("parent");
    parent.onStep = [this](Probe& self) {
        self.onStep = nullptr;
        probe("child");
    };
    probe("marked").markDead();
    engine.moveAll(5);
    EXPECT_EQ(log, (Log{"step parent", "step marked"}));
    log.clear();
    engine.moveAll(5);
    EXPECT_EQ(log, (Log{"step parent", "step marked", "step child"}));
}

// Catches a pass that stops when the walker dies, skips dead sprites, lets the other side
// react, counts touching edges as overlap, or floors negative positions instead of truncating.
TEST_F(SpriteEngineTest, CollisionPassReactsOnTheWalkerOnlyAndRunsToTheEnd) {
    Probe& walker = probe("walker", 0, 0, 10);
    probe("deadOne", 5, 5, 10).markDead();
    probe("truncated", -9.5, 0, 10);
    probe("edge", 10, 0, 10);
    probe("below", 0, 10, 10);
    probe("far", 100, 100, 10);
    EXPECT_EQ(walker.checkCollisions(), 2);
    EXPECT_EQ(log, (Log{"walker meets deadOne", "walker meets truncated"}));
    EXPECT_TRUE(walker.dead());
    EXPECT_EQ(walker.checkCollisions(), 0);
}

/// A canvas that writes down each frame drawn.
struct RecordingCanvas : SpriteCanvas {
    void drawFrame(int imageIndex, int frame, int x, int y) override {
        frames.push_back({imageIndex, frame, x, y});
    }
    struct Drawn {
        int imageIndex, frame, x, y;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> frames;
};

// Catches drawing sprites that lie off the playfield, centring offsets that floor instead of
// truncating, or a frame taken other than trunc(framePos).
TEST_F(SpriteEngineTest, DrawAllDrawsWhatOverlapsThePlayfieldCentred) {
    Probe& narrowImage = probe("narrowImage", 100, 50, 10);
    narrowImage.image = {4, 7, 7, 1};
    narrowImage.framePos = 2.7;
    Probe& wideImage = probe("wideImage", 799, 599, 6);
    wideImage.image = {5, 9, 9, 1};
    probe("leftOut", -10, 0, 10).image = {6, 10, 10, 1};
    probe("rightOut", 800, 0, 10).image = {7, 10, 10, 1};
    RecordingCanvas canvas;
    engine.drawAll(canvas);
    EXPECT_EQ(canvas.frames,
              (std::vector<RecordingCanvas::Drawn>{{5, 0, 799 - 1, 599 - 1}, {4, 2, 101, 51}}));
}

struct AnimationCase {
    const char* what;
    double frameStep;
    int frameCount;
    bool loopFrames;
    int steps;
    double framePos;
    double frameStepAfter;
};

void PrintTo(const AnimationCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimationStep : public ::testing::TestWithParam<AnimationCase> {};

// Catches an animation step with two roundings instead of one, or wrong loop and stop rules;
// the lifetimes and grade edges of the game hang on these exact doubles.
TEST_P(AnimationStep, LandsOnTheExactDouble) {
    const AnimationCase& c = GetParam();
    SpriteEngine engine;
    ImageSprite& sprite = engine.add<ImageSprite>();
    sprite.frameStep = c.frameStep;
    sprite.frameCount = c.frameCount;
    sprite.loopFrames = c.loopFrames;
    for (int i = 0; i < c.steps; ++i) {
        sprite.advance(5);
    }
    EXPECT_EQ(sprite.framePos, c.framePos);
    EXPECT_EQ(sprite.frameStep, c.frameStepAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimationStep,
    ::testing::Values(AnimationCase{"fastBall5", 0.04, 24, false, 5, 0.99999999999999989, 0.04},
                      AnimationCase{"fastBall115", 0.04, 24, false, 115, 22.99999999999995, 0.04},
                      AnimationCase{"fastBall120", 0.04, 24, false, 120, 23.999999999999947, 0.04},
                      AnimationCase{"fastBallStops121", 0.04, 24, false, 121, 23.0, 0.0},
                      AnimationCase{"slowBall160", 0.03, 24, false, 160, 23.99999999999995, 0.03},
                      AnimationCase{"slowBallStops161", 0.03, 24, false, 161, 23.0, 0.0},
                      AnimationCase{"slowBall80", 0.03, 24, false, 80, 12.000000000000018, 0.03},
                      AnimationCase{"fastBall60", 0.04, 24, false, 60, 11.999999999999989, 0.04},
                      AnimationCase{"fastBall85", 0.04, 24, false, 85, 16.999999999999972, 0.04},
                      AnimationCase{"popup180", 0.01, 9, false, 180, 8.9999999999999929, 0.01},
                      AnimationCase{"popupStops181", 0.01, 9, false, 181, 8.0, 0.0},
                      AnimationCase{"shotLoops12", 0.05, 4, true, 12, 3.0, 0.05},
                      AnimationCase{"shotWraps16", 0.05, 4, true, 16, 0.0, 0.05},
                      AnimationCase{"shotAgain28", 0.05, 4, true, 28, 3.0, 0.05},
                      AnimationCase{"backwardWraps", -0.1, 4, true, 1, 3.5, -0.1},
                      AnimationCase{"loopWithoutFrames", 0.05, 0, true, 3, 0.0, 0.05},
                      AnimationCase{"backgroundStaysAtZero", 0.0, 0, false, 3, 0.0, 0.0},
                      AnimationCase{"backwardStopsAtZero", -0.1, 24, false, 1, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace vintor::test
