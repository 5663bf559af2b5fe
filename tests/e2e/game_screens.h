#pragma once

#include "support/x_harness.h"

#include <utility>

namespace vintor::e2e {

/// Starting a sanitised build on a busy machine can take a while.
constexpr milliseconds windowTimeout{30000};
constexpr milliseconds menuTimeout{5000};
constexpr milliseconds exitTimeout{10000};
/// The high-score panel opens and closes within a frame or two.
constexpr milliseconds panelTimeout{5000};

/// A horizontal strip through the letters of a text, where its black ink shows.
struct Strip {
    int left;
    int right;
    int y;
};

/// Through "Начать игру" of the menu and "Ваш результат:" of the result panel.
constexpr Strip startItem{351, 451, 309};
constexpr Strip resultTitle{338, 460, 158};
/// The middle of the Start and Exit items, and of the send item of the result panel.
constexpr std::pair startPress{400, 307};
constexpr std::pair exitPress{397, 395};
constexpr std::pair sendPress{400, 207};
/// A place where the title screen shows only the orange background.
constexpr std::pair openBackground{600, 150};
/// The middle of the name field and of the OK button below the high-score table.
constexpr std::pair nameField{300, 501};
constexpr std::pair okButton{400, 501};

/// Texts are the only near-black pixels of the playfield: balls, popups and the background
/// are all bright or strongly coloured.
bool hasInk(Screen& screen, WindowId window, const Strip& strip);

/// Until the first frame the window is black, which would pass for ink everywhere.
bool firstFrameShown(Screen& screen, WindowId window);

void click(Screen& screen, WindowId window, std::pair<int, int> at);

/// Starts a game from the title menu and misses until the result panel shows; false when it
/// never does.
bool playToResultPanel(Screen& screen, WindowId window);

/// Waits for the high-score table to show, closes it with OK, expects the result panel back, then
/// leaves by the Exit item and expects a clean end; `tableShown` tells whether the table is still
/// on screen.
void closeTableAndExit(Screen& screen, WindowId window, Program& game,
                       const std::function<bool()>& tableShown);

} // namespace vintor::e2e
