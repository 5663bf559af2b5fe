#include "sprites.h"

#include "assets.h"
#include "game.h"

#include <array>
#include <typeinfo>

namespace vintor {

namespace {

/// Drawing layers, bottom to top.
constexpr int backgroundLayer = 0;
constexpr int popupLayer = 1;
constexpr int playLayer = 2;

/// What a creator gives a new sprite besides its picture and its place.
struct Setup {
    int depth = 0;
    int frameCount = 0;
    bool loopFrames = false;
    double frameStep = 0;
    bool exactHit = false;
};

constexpr Setup backgroundSetup{.depth = backgroundLayer};
constexpr int ballFrames = 24;
constexpr Setup bonusSetup{.depth = playLayer, .frameCount = 22, .frameStep = 0.04};
/// The shot loops over four positions (its entry has one frame) and stands exactly on the
/// last one every 16 steps.
constexpr Setup shotSetup{
    .depth = playLayer, .frameCount = 4, .loopFrames = true, .frameStep = 0.05};
/// Nine positions at 0.01 a unit: seen for 20 ticks, freed on the 181st step.
constexpr Setup popupSetup{
    .depth = popupLayer, .frameCount = 9, .frameStep = 0.01, .exactHit = true};

/// The shot's picture is 7 x 7 with the pressed pixel at its centre.
constexpr int shotCentre = 3;
/// A miss popup sits up and left of the shot, so its word lands around the press.
constexpr double missPopupOffset = 45;
/// Below this a ball still shows its two empty frames.
constexpr double youngBallEnd = 2.0;
/// A ball hit at or below this shows no popup.
constexpr double popupFrom = 1.0;
/// Lives a bonus gives; there is no upper bound.
constexpr int bonusLives = 10;
/// A shot's animation positions are exact quarters.
constexpr double quartersPerFrame = 4;

/// Creates a sprite in the engine and gives it its picture, place and row of values.
template <class Kind, class... Args>
Kind& create(Game& game, const ImageFrames& entry, double x, double y, const Setup& setup,
             Args&&... args) {
    Kind& sprite = game.sprites.add<Kind>(std::forward<Args>(args)...);
    sprite.image = entry;
    sprite.height = entry.frameHeight;
    sprite.width = entry.frameWidth;
    sprite.x = x;
    sprite.y = y;
    sprite.setDepth(setup.depth);
    sprite.exactHit = setup.exactHit;
    sprite.frameCount = setup.frameCount;
    sprite.loopFrames = setup.loopFrames;
    sprite.frameStep = setup.frameStep;
    sprite.framePos = 0;
    return sprite;
}

/// The sprite kinds are final, so the exact type answers "is it a ..."; cheaper than a cast
/// in crowded collision passes.
template <class Kind> bool isA(const Sprite& sprite) {
    return typeid(sprite) == typeid(Kind);
}

/// Grades a hit from the ball's animation position by three tests in this order: below 12
/// gives 2, from 12 to below 17 gives 1, 17 and above gives 0.
void gradeHit(double framePos, std::int32_t& hitGrade) {
    if (framePos > 16) {
        hitGrade = 0;
    }
    if (framePos > 11 && framePos < 17) {
        hitGrade = 1;
    }
    if (framePos < 12) {
        hitGrade = 2;
    }
}

/// Balls and bonuses belong to play: when it stops they end at once, also those already
/// stepped in the tick that lost the last life, so none can leak into an about page or the
/// next game.
void endBallsAndBonuses(SpriteEngine& engine) {
    for (std::size_t i = 0; i < engine.count(); ++i) {
        Sprite& sprite = engine.at(i);
        if (isA<Ball>(sprite) || isA<HeartBonus>(sprite)) {
            sprite.markDead();
        }
    }
}

} // namespace

Background& makeBackground(Game& game) {
    return create<Background>(game, game.images.background, 0, 0, backgroundSetup);
}

Ball& makeBall(Game& game, double x, double y, double frameStep) {
    const Setup ballSetup{.depth = playLayer, .frameCount = ballFrames, .frameStep = frameStep};
    return create<Ball>(game, game.images.ball, x, y, ballSetup, game);
}

HeartBonus& makeBonus(Game& game, double x, double y) {
    return create<HeartBonus>(game, game.images.bonus, x, y, bonusSetup, game);
}

Shot& makeShot(Game& game, int pressX, int pressY) {
    Shot& shot = create<Shot>(game, game.images.shot, pressX - shotCentre, pressY - shotCentre,
                              shotSetup, game);
    shot.pressedMs = game.platform.clockMs();
    return shot;
}

Popup& showPopup(Game& game, const ImageFrames& entry, double x, double y) {
    return create<Popup>(game, entry, x, y, popupSetup);
}

std::vector<LeftoverShot> flyingShots(const SpriteEngine& engine) {
    std::vector<LeftoverShot> shots;
    for (std::size_t i = 0; i < engine.count(); ++i) {
        const Sprite& sprite = engine.at(i);
        if (isA<Shot>(sprite) && !sprite.dead()) {
            const auto& shot = static_cast<const Shot&>(sprite);
            shots.push_back({static_cast<int>(shot.x) + shotCentre,
                             static_cast<int>(shot.y) + shotCentre,
                             static_cast<int>(shot.framePos * quartersPerFrame)});
        }
    }
    return shots;
}

void restoreFlyingShots(Game& game, std::span<const LeftoverShot> shots) {
    for (const LeftoverShot& flying : shots) {
        makeShot(game, flying.x, flying.y).framePos = flying.quarters / quartersPerFrame;
    }
}

void loseLife(Game& game, Sound sound, std::int32_t& counter) {
    GameVariables& vars = game.vars;
    game.platform.startPlayback(sound);
    counter += 1;
    vars.lives -= 1;
    if (vars.lives < 0) {
        vars.lives = 0;
    }
    // Also when the lives were already gone: every loss at zero ends the game again.
    if (vars.lives == 0) {
        game.platform.startPlayback(Sound::gameOver);
        vars.gameMode = GameMode::gameOver;
        vars.resultSent = false;
        game.platform.setCursor(Cursor::Arrow);
        endBallsAndBonuses(game.sprites);
    }
}

void Ball::advance(int count) {
    ImageSprite::advance(count);
    if (!visibleMs && framePos >= youngBallEnd) {
        visibleMs = game.platform.clockMs();
    }
    GameVariables& vars = game.vars;
    if (vars.gameMode != GameMode::playing) {
        markDead();
    }
    // A hit found by this ball's pass shows its popup right over the ball.
    vars.popupX = x;
    vars.popupY = y;
    if (atLastFrame()) {
        // Ran through its last frame unhit.
        loseLife(game, Sound::skip, vars.skipped);
        markDead();
    }
    checkCollisions();
}

void Ball::onCollision(Sprite& other) {
    // A ball born across another one withdraws while it is still invisible.
    if (isA<Ball>(other) && framePos < youngBallEnd) {
        markDead();
    }
    if (!isA<Shot>(other)) {
        return;
    }
    GameVariables& vars = game.vars;
    auto& shot = static_cast<Shot&>(other);
    shot.markDead();
    vars.shotPending = false;
    game.fairPlay.hit(visibleMs, shot.pressedMs);
    if (scored || shot.scored) {
        game.fairPlay.scoredAgain();
    }
    scored = true;
    shot.scored = true;
    gradeHit(framePos, vars.hitGrade);
    if (framePos > popupFrom) {
        showPopup(game, game.images.hitPopups[vars.hitGrade], vars.popupX, vars.popupY);
    }
    game.platform.startPlayback(Sound::hit);
    vars.hits += 1;
    vars.score += pointsByGrade[vars.hitGrade];
    markDead();
}

void Shot::advance(int count) {
    ImageSprite::advance(count);
    GameVariables& vars = game.vars;
    // Outside play a shot only loops its animation.
    if (vars.gameMode != GameMode::playing) {
        return;
    }
    if (atLastFrame()) {
        if (vars.shotPending) {
            loseLife(game, Sound::miss, vars.misses);
            vars.popupX = x - missPopupOffset;
            vars.popupY = y - missPopupOffset;
            showPopup(game, game.images.miss, vars.popupX, vars.popupY);
        }
        markDead();
    }
    checkCollisions();
}

void Shot::onCollision(Sprite& other) {
    // The ball's own pass scores; the shot's pass only removes the shot.
    if (isA<Ball>(other)) {
        markDead();
    }
}

void HeartBonus::advance(int count) {
    ImageSprite::advance(count);
    if (game.vars.gameMode != GameMode::playing) {
        markDead();
    }
    // One heartbeat played through, unclaimed.
    if (atLastFrame()) {
        markDead();
    }
    checkCollisions();
}

void HeartBonus::onCollision(Sprite& other) {
    if (!isA<Shot>(other)) {
        return;
    }
    GameVariables& vars = game.vars;
    game.platform.startPlayback(Sound::life);
    other.markDead();
    vars.lives += bonusLives;
    markDead();
    vars.shotPending = false;
}

void Popup::advance(int count) {
    ImageSprite::advance(count);
    y -= 1;
    if (atLastFrame()) {
        markDead();
    }
}

} // namespace vintor
