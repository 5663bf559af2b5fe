#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vintor::test {

/// How the scripted player plays one game.
struct PlayStyle {
    std::uint64_t seed = 1;
    /// The score server's ticket the game starts with, which names `seed`; empty for none.
    std::string ticket = {};
    /// How long the menu shows before "Начать игру" is pressed, from the program's start or the
    /// game before; the spawn timers run on meanwhile.
    std::int64_t menuMs = 1234;
    /// How much longer than asked the game's wait at its start takes, as on a busy machine.
    int startWaitOverrunMs = 0;
    /// Hits every ball once it has swollen a while, until this level is reached; then lets
    /// them all burst.
    int shootUntilLevel = 0;
    /// Lets them all burst from this time of the game on, whatever the level; 0 never.
    std::int64_t shootForMs = 0;
    /// Once it stops shooting, presses empty playfield at its pace until the game is lost, as
    /// a player does who wants it over before the level rises.
    bool missOutWhenDone = false;
    /// A ball is aimed at once it shows this frame (2 is the first visible one, 0 its birth)...
    double aimFrame = 6;
    /// ...and pressed this long after the tick that showed it: a time drawn evenly from the
    /// range for each press. A person takes 180 to 400 ms.
    std::int64_t reactionFromMs = 3;
    std::int64_t reactionToMs = 3;
    /// How far off the middle a press may land, in either direction.
    int aimErrorPx = 0;
    /// Presses come no closer together than this: a quick hand's pace.
    std::int64_t pressSpacingMs = 60;
    /// Every this many presses one is pressed again on the same pixel this long after it, as a
    /// double-click or a chattering button does; 0 never.
    int repeatEveryPresses = 0;
    std::int64_t repeatAfterMs = 0;
    /// Also shoots the heart bonus.
    bool takeBonuses = false;
    /// Presses empty playfield this often; 0 never.
    int missEveryMs = 0;
    /// Presses the loudspeaker this often; 0 never.
    int soundIconEveryMs = 0;
    /// The window is held (dragged) from this time of the game for this long: no ticks, while
    /// the spawn timers go on.
    std::int64_t holdAtMs = 0;
    std::int64_t holdForMs = 0;
    /// Ticks come this often, and now and then up to the jitter later, as on a busy machine;
    /// spawn timers now and then up to their own jitter late, and the fixed lateness on top.
    std::int64_t tickEveryMs = 10;
    int tickJitterMs = 0;
    int timerJitterMs = 0;
    int timersLateMs = 0;
};

/// A game as the window would have sent it.
struct PlayedGame {
    std::vector<std::uint8_t> record;
    int score = 0;
    int level = 0;
    /// What the game went through.
    int bonusesTaken = 0;
    int misses = 0;
    int skipped = 0;
    std::int64_t durationMs = 0;
    /// Whether the game's own fair-play watchdog flagged it.
    bool unfairPlay = false;
};

/// Plays games one after the other as the window runs them: the program starts on the title
/// screen, its spawn timers counting from then, and a press on "Начать игру" starts each game;
/// ticks come every frame period (a millisecond late now and then), timers fire a little after
/// they are due and count on from when they were due, presses come the style's reaction after
/// the tick that showed their target.
std::vector<PlayedGame> playGames(const std::vector<PlayStyle>& styles);

/// `record` going on after the game was lost with `shots` presses more, as many between two
/// ticks as a record may hold, as a hostile server would serve it.
std::vector<std::uint8_t> withShotStorm(const std::vector<std::uint8_t>& record, int shots);

} // namespace vintor::test
