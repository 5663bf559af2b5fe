#include "fake_menu_actions.h"
#include "fake_platform.h"
#include "frame/pointer_input.h"
#include "game/game.h"
#include "game/sprites.h"
#include "support/game_mode_printing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::test {
namespace {

/// A fresh game with a fake world around it, in the mode the case asks for.
struct World {
    explicit World(GameMode mode) { game.vars.gameMode = mode; }

    void press(int x, int y) { pointerPressed(game, actions, x, y); }

    int shots() const {
        int count = 0;
        for (std::size_t i = 0; i < game.sprites.count(); ++i) {
            count += dynamic_cast<const Shot*>(&game.sprites.at(i)) != nullptr;
        }
        return count;
    }

    bool logged(const std::string& event) const { return platform.logged(event) > 0; }

    FakePlatform platform;
    std::vector<std::string>& log = platform.log;
    Game game{platform};
    FakeMenuActions actions{log};
};

/// What a press did, in one word: the menu action asked for, a mode change, or nothing.
std::string pressOutcome(GameMode mode, int x, int y) {
    World world(mode);
    world.press(x, y);
    for (const char* action : {"closeMainWindow", "openScorePage", "openSendForm", "toggleSound"}) {
        if (world.logged(action)) {
            return action;
        }
    }
    const GameMode after = world.game.vars.gameMode;
    return after == mode ? "" : "mode " + testing::PrintToString(after);
}

/// The one item lit by the pointer, or "" when none; "?" for a colour that is neither.
std::string litItem(const GameVariables& vars) {
    const std::vector<std::pair<const char*, Colour>> items{
        {"start", vars.startColour}, {"about", vars.aboutColour}, {"records", vars.recordsColour},
        {"exit", vars.exitColour},   {"send", vars.sendColour},
    };
    std::string lit = vars.soundHover ? "sound" : "";
    for (const auto& [name, colour] : items) {
        if (colour == red) {
            lit += name;
        } else if (colour != black) {
            lit += "?";
        }
    }
    return lit;
}

/// A hot box written out from the game's rules, with what a pointer inside it does.
struct BoxCase {
    const char* name;
    int left, right, top, bottom;
    GameMode mode;
    const char* inside;
};

/// Points just inside each bound answer; points exactly on a bound do not.
void expectStrictBounds(const BoxCase& box, auto outcome) {
    const int midX = (box.left + box.right) / 2;
    const int midY = (box.top + box.bottom) / 2;
    const std::vector<std::pair<int, int>> insidePoints{
        {box.left + 1, midY}, {box.right - 1, midY}, {midX, box.top + 1}, {midX, box.bottom - 1}};
    const std::vector<std::pair<int, int>> boundPoints{
        {box.left, midY}, {box.right, midY}, {midX, box.top}, {midX, box.bottom}};
    for (const auto& [x, y] : insidePoints) {
        EXPECT_EQ(outcome(box, x, y), box.inside) << box.name << " at " << x << "," << y;
    }
    for (const auto& [x, y] : boundPoints) {
        EXPECT_EQ(outcome(box, x, y), "") << box.name << " at " << x << "," << y;
    }
}

const std::vector<BoxCase> pressBoxes{
    {"Start", 350, 452, 295, 320, GameMode::title, "mode playing"},
    {"About", 365, 435, 320, 350, GameMode::title, "mode about"},
    {"Records", 363, 435, 350, 380, GameMode::title, "openScorePage"},
    {"Exit", 370, 425, 380, 410, GameMode::title, "closeMainWindow"},
    {"Send", 290, 520, 195, 220, GameMode::gameOver, "openSendForm"},
    {"Sound", 19, 71, 564, 596, GameMode::title, "toggleSound"},
};

const std::vector<BoxCase> hoverBoxes{
    {"Start", 350, 452, 295, 320, GameMode::title, "start"},
    {"About", 365, 435, 320, 350, GameMode::title, "about"},
    {"Records", 363, 430, 350, 380, GameMode::title, "records"},
    {"Exit", 360, 425, 380, 410, GameMode::title, "exit"},
    {"Send", 290, 520, 195, 220, GameMode::title, "send"},
    {"Sound", 19, 71, 564, 596, GameMode::title, "sound"},
};

// Catches an off-by-one bound (<= for <) or a wrong edge in any press box.
TEST(PointerInput, PressBoxesAnswerStrictlyInsideTheirBounds) {
    for (const BoxCase& box : pressBoxes) {
        expectStrictBounds(
            box, [](const BoxCase& b, int x, int y) { return pressOutcome(b.mode, x, y); });
    }
}

// Catches an off-by-one bound in any hover box, or a colour left over from the last position.
TEST(PointerInput, HoverBoxesLightStrictlyInsideTheirBounds) {
    for (const BoxCase& box : hoverBoxes) {
        expectStrictBounds(box, [](const BoxCase&, int x, int y) {
            GameVariables vars;
            vars.startColour = vars.aboutColour = vars.recordsColour = white;
            vars.exitColour = vars.sendColour = red;
            vars.soundHover = true;
            pointerMoved(vars, x, y);
            return litItem(vars);
        });
    }
}

// Catches Records or Exit sharing one box for press and hover: where the two boxes differ, a
// strip presses without lighting, or lights without pressing.
TEST(PointerInput, StripsWherePressAndHoverBoxesDiffer) {
    struct Case {
        const char* item;
        int firstX;
        int lastX;
        int y;
        std::string lit;
        std::string pressed;
    };
    const Case cases[] = {
        {"Records", 430, 434, 365, "", "openScorePage"},
        {"Exit", 361, 370, 395, "exit", ""},
    };
    for (const Case& c : cases) {
        for (int x = c.firstX; x <= c.lastX; ++x) {
            GameVariables vars;
            pointerMoved(vars, x, c.y);
            EXPECT_EQ(litItem(vars), c.lit) << c.item << " " << x;
            EXPECT_EQ(pressOutcome(GameMode::title, x, c.y), c.pressed) << c.item << " " << x;
        }
    }
}

// Catches the sound icon being handled before the shot is fired, or not clearing shotPending:
// the loudspeaker press during play must leave a shot that can never count as a miss.
TEST(PointerInput, SoundIconPressDuringPlayFiresAShotThatCannotMiss) {
    World world(GameMode::playing);
    world.press(40, 580);
    EXPECT_EQ(world.shots(), 1);
    EXPECT_FALSE(world.game.vars.shotPending);
    EXPECT_EQ(world.log, std::vector<std::string>{"toggleSound"});
}

// Catches the shot check being evaluated after the menu: Start at game over must not fire.
TEST(PointerInput, StartAtGameOverStartsWithoutFiringAShot) {
    World world(GameMode::gameOver);
    world.press(400, 307);
    EXPECT_EQ(world.game.vars.gameMode, GameMode::playing);
    EXPECT_EQ(world.shots(), 0);
    EXPECT_FALSE(world.game.vars.shotPending);
}

// Catches the menu or the send item answering during play: every such press is only a shot.
TEST(PointerInput, MenuAndSendPressesDuringPlayOnlyFireShots) {
    const std::vector<std::pair<int, int>> itemCentres{
        {401, 307}, {400, 335}, {399, 365}, {397, 395}, {405, 207}};
    World world(GameMode::playing);
    for (const auto& [x, y] : itemCentres) {
        world.game.vars.shotPending = false;
        world.press(x, y);
        EXPECT_TRUE(world.game.vars.shotPending) << x << "," << y;
    }
    EXPECT_EQ(world.shots(), static_cast<int>(itemCentres.size()));
    EXPECT_EQ(world.game.vars.gameMode, GameMode::playing);
    EXPECT_TRUE(world.log.empty());
}

/// A menu press and everything it must ask of the world, in order.
struct PressSequence {
    const char* name;
    GameMode mode;
    int x, y;
    std::vector<std::string> events;
    GameMode modeAfter;
    int aboutPageAfter;
};

// Catches a missing click sound or pause, actions out of order, or "begin" resumed from the
// title screen (it is already playing there).
TEST(PointerInput, MenuPressesAskTheWorldInOrder) {
    const std::vector<PressSequence> cases{
        {"About from title",
         GameMode::title,
         400,
         335,
         {"play select", "interval extraSpawner 2000"},
         GameMode::about,
         0},
        {"About from game over",
         GameMode::gameOver,
         400,
         335,
         {"play select", "interval extraSpawner 2000", "play titleMusic"},
         GameMode::about,
         0},
        {"About from about",
         GameMode::about,
         400,
         335,
         {"play select", "interval extraSpawner 2000"},
         GameMode::about,
         0},
        {"Records",
         GameMode::about,
         399,
         365,
         {"play select", "block 100", "openScorePage"},
         GameMode::about,
         9},
        {"Exit",
         GameMode::gameOver,
         397,
         395,
         {"play select", "block 100", "closeMainWindow"},
         GameMode::gameOver,
         9},
        {"Send",
         GameMode::gameOver,
         405,
         207,
         {"play select", "block 100", "openSendForm"},
         GameMode::gameOver,
         9},
    };
    for (const PressSequence& press : cases) {
        World world(press.mode);
        world.game.vars.aboutPage = 9;
        world.press(press.x, press.y);
        EXPECT_EQ(world.log, press.events) << press.name;
        EXPECT_EQ(world.game.vars.gameMode, press.modeAfter) << press.name;
        EXPECT_EQ(world.game.vars.aboutPage, press.aboutPageAfter) << press.name;
    }
}

// Catches the send item answering outside a finished, unsent, fair game, or its highlight
// depending on the mode.
TEST(PointerInput, SendLightsInEveryModeButAnswersOnlyAnUnsentFairResult) {
    for (GameMode mode :
         {GameMode::playing, GameMode::gameOver, GameMode::title, GameMode::about}) {
        for (bool resultSent : {false, true}) {
            for (bool unfairPlay : {false, true}) {
                World world(mode);
                GameVariables& vars = world.game.vars;
                vars.resultSent = resultSent;
                vars.unfairPlay = unfairPlay;
                pointerMoved(vars, 405, 207);
                EXPECT_EQ(litItem(vars), "send");
                world.press(405, 207);
                const bool answers = mode == GameMode::gameOver && !resultSent && !unfairPlay;
                EXPECT_EQ(world.logged("openSendForm"), answers)
                    << "mode " << testing::PrintToString(mode) << " sent " << resultSent
                    << " unfair " << unfairPlay;
            }
        }
    }
}

} // namespace
} // namespace vintor::test
