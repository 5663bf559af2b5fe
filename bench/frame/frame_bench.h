#pragma once

// What every frame benchmark shares: a surface the size of the playfield to draw into and the busy
// late-game field it draws.

#include "app/playfield.h"
#include "game/game.h"
#include "game/game_variables.h"
#include "media/image_list.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vintor::frame_bench {

/// A surface the size of the playfield: its size and its pixels.
constexpr int surfaceWidth = Playfield::surfaceWidth;
constexpr int surfaceHeight = Playfield::surfaceHeight;
constexpr QImage::Format surfaceFormat = Playfield::surfaceFormat;
/// RGB32 keeps four bytes a pixel.
constexpr std::size_t surfaceBytes = std::size_t{surfaceWidth} * surfaceHeight * 4;

/// A busy moment of a late level.
constexpr int ballCount = 60;
constexpr int popupCount = 20;
/// The popups on the field take turns over these pictures.
constexpr std::array<Picture, 4> popupPictures{pictures::hitPopup1, pictures::hitPopup3,
                                               pictures::hitPopup5, pictures::miss};

/// Where a sprite's top-left corner lies and which of its frames shows.
struct Placed {
    int x;
    int y;
    int frame;
};

/// The balls on a grid inside the spawners' area, each on one of the frames that show most of
/// a ball (so none is young enough to withdraw from a neighbour it overlaps).
std::vector<Placed> ballPlaces();
/// The popups scattered over the field, each on its first frame; popup i shows
/// popupPictures[i % popupPictures.size()].
std::vector<Placed> popupPlaces();

/// The level and tallies of a long game, whatever screen shows them.
void setLateGameTallies(GameVariables& vars);
/// `game` started and put in the late game: its tallies, and balls at every one of ballPlaces().
void startLateGame(Game& game);

/// Shows `window` and waits until it is on screen, where it paints what it is asked to.
void showOnScreen(QWidget& window);

/// Hands on every posted event, as the window's event loop does after a tick; the window copies
/// the frame when it handles its update request.
void handlePostedEvents();

/// A surface the size of the playfield, cleared to black.
QImage blankSurface();
/// The game's pictures, decoded and cut for drawing as the window has them.
ImageList boundPictures();

} // namespace vintor::frame_bench
