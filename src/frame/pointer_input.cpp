#include "pointer_input.h"

#include "game/assets.h"

#include <array>

namespace vintor {

namespace {

/// Lets the click sound finish before the action takes the screen.
constexpr int clickPauseMs = 100;
/// The about pages turn every two seconds.
constexpr int aboutPageIntervalMs = 2000;

void clickThenPause(Platform& platform) {
    platform.startPlayback(Sound::select);
    platform.blockThread(clickPauseMs);
}

void openAbout(Game& game) {
    GameVariables& vars = game.vars;
    Platform& platform = game.platform;
    platform.startPlayback(Sound::select);
    vars.aboutPage = 0;
    platform.setTimerInterval(SpawnTimer::extra, aboutPageIntervalMs);
    if (vars.gameMode == GameMode::gameOver) {
        // The title music comes back when the about pages are opened from the result panel.
        platform.startPlayback(Sound::titleMusic);
    }
    vars.gameMode = GameMode::about;
}

/// The four menu boxes do not overlap, so one press picks at most one item.
void pressMenu(Game& game, MenuActions& actions, int x, int y, const MenuHotBoxes& boxes) {
    if (boxes.startPress.contains(x, y)) {
        game.startGame();
    } else if (boxes.aboutPress.contains(x, y)) {
        openAbout(game);
    } else if (boxes.exitPress.contains(x, y)) {
        clickThenPause(game.platform);
        actions.closeMainWindow();
    } else if (boxes.recordsPress.contains(x, y)) {
        clickThenPause(game.platform);
        actions.openScorePage();
    }
}

bool canSendResult(const GameVariables& vars) {
    return vars.gameMode == GameMode::gameOver && !vars.resultSent && !vars.unfairPlay;
}

/// An item that turns red while the pointer is over its hover box.
struct Highlight {
    HotBox MenuHotBoxes::*box;
    Colour GameVariables::*colour;
};

constexpr std::array highlights{
    Highlight{&MenuHotBoxes::startHover, &GameVariables::startColour},
    Highlight{&MenuHotBoxes::aboutHover, &GameVariables::aboutColour},
    Highlight{&MenuHotBoxes::recordsHover, &GameVariables::recordsColour},
    Highlight{&MenuHotBoxes::exitHover, &GameVariables::exitColour},
    Highlight{&MenuHotBoxes::sendHover, &GameVariables::sendColour},
};

} // namespace

void pointerPressed(Game& game, MenuActions& actions, int x, int y, const MenuHotBoxes& boxes) {
    GameVariables& vars = game.vars;
    // Each check sees what the checks before it left: a Start press at game over starts the
    // game here, after the shot check has already passed it by.
    if (vars.gameMode == GameMode::playing) {
        game.fireShot(x, y);
    }
    if (vars.gameMode > GameMode::playing) {
        pressMenu(game, actions, x, y, boxes);
    }
    if (canSendResult(vars) && boxes.sendPress.contains(x, y)) {
        clickThenPause(game.platform);
        actions.openSendForm();
    }
    if (hot_boxes::soundPress.contains(x, y)) {
        game.soundIconPressed();
        actions.toggleSound();
    }
}

void pointerMoved(GameVariables& vars, int x, int y, const MenuHotBoxes& boxes) {
    for (const Highlight& item : highlights) {
        vars.*item.colour = black;
    }
    vars.soundHover = false;
    // The hover boxes do not overlap, so at most one item lights up.
    for (const Highlight& item : highlights) {
        if ((boxes.*item.box).contains(x, y)) {
            vars.*item.colour = red;
        }
    }
    if (hot_boxes::soundHover.contains(x, y)) {
        vars.soundHover = true;
    }
}

} // namespace vintor
