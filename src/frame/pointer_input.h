#pragma once

#include "game/game.h"
#include "game/game_variables.h"
#include "game/hot_box.h"

namespace vintor {

/// Where the menu, the send item and the sound icon answer a press, and where they light up
/// under the pointer. Records and Exit light up over a slightly different strip than the one
/// that answers a press; players got used to it, so it stays.
namespace hot_boxes {
constexpr HotBox startPress{350, 452, 295, 320};
constexpr HotBox startHover = startPress;
constexpr HotBox aboutPress{365, 435, 320, 350};
constexpr HotBox aboutHover = aboutPress;
constexpr HotBox recordsPress{363, 435, 350, 380};
constexpr HotBox recordsHover{363, 430, 350, 380};
constexpr HotBox exitPress{370, 425, 380, 410};
constexpr HotBox exitHover{360, 425, 380, 410};
constexpr HotBox sendPress{290, 520, 195, 220};
constexpr HotBox sendHover = sendPress;
constexpr HotBox soundPress = soundIconPress;
constexpr HotBox soundHover = soundPress;
} // namespace hot_boxes

/// Where the menu's items and the send item answer a press and light up under the pointer.
struct MenuHotBoxes {
    HotBox startPress;
    HotBox startHover;
    HotBox aboutPress;
    HotBox aboutHover;
    HotBox recordsPress;
    HotBox recordsHover;
    HotBox exitPress;
    HotBox exitHover;
    HotBox sendPress;
    HotBox sendHover;
};

/// The boxes of the items' texts as written.
inline constexpr MenuHotBoxes asWrittenHotBoxes{
    hot_boxes::startPress,   hot_boxes::startHover,   hot_boxes::aboutPress, hot_boxes::aboutHover,
    hot_boxes::recordsPress, hot_boxes::recordsHover, hot_boxes::exitPress,  hot_boxes::exitHover,
    hot_boxes::sendPress,    hot_boxes::sendHover};

/// What a menu press asks of the main window; the app implements it, tests fake it.
class MenuActions {
public:
    virtual ~MenuActions() = default;

    virtual void closeMainWindow() = 0;
    /// Shows the online high-score table.
    virtual void openScorePage() = 0;
    /// Shows the form that sends the finished game's result.
    virtual void openSendForm() = 0;
    /// Switches all sound off or on.
    virtual void toggleSound() = 0;
};

/// A press of any mouse button on the playfield at (x, y), with the menu's items where `boxes`
/// say they are.
void pointerPressed(Game& game, MenuActions& actions, int x, int y,
                    const MenuHotBoxes& boxes = asWrittenHotBoxes);

/// The pointer moved to (x, y) over the playfield: sets the highlight colours and the sound
/// icon's hover state.
void pointerMoved(GameVariables& vars, int x, int y, const MenuHotBoxes& boxes = asWrittenHotBoxes);

} // namespace vintor
