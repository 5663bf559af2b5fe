#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vintor {

/// Pointer shapes the game asks for over the playfield.
enum class Cursor { Arrow, CrossHair };

/// The three spawn timers of the main window.
enum class SpawnTimer { main, extra, late };

/// How one game starts: the seed of all its random draws and, when a score server issued it,
/// that server's ticket, which proves the server chose the seed. A game started without a
/// ticket draws a seed of its own and leaves the ticket empty.
struct GameTicket {
    std::uint64_t seed = 0;
    std::string token;
};

/// What the rules need to know of a picture: its place in the image list and its frames.
struct ImageFrames {
    int index = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
};

/// Everything the game core asks of the world outside it. The program implements it on Qt
/// and OpenAL; tests implement it with a fake, so the rules run tick by tick without a window.
class Platform {
public:
    virtual ~Platform() = default;

    /// Plays or stops a sound of the wave list, found by name (letter case ignored).
    virtual void startPlayback(std::string_view sound) = 0;
    virtual void stopPlayback(std::string_view sound) = 0;

    virtual void setCursor(Cursor cursor) = 0;

    /// Sets a spawn timer's interval and keeps it enabled. Setting the interval it already has
    /// keeps its countdown; any other value restarts the countdown from now.
    virtual void setTimerInterval(SpawnTimer timer, int milliseconds) = 0;

    /// The start of the next game: the held ticket of a score server, or else a seed from the
    /// generator seeded once at start-up. The game draws every random number of its own from
    /// the seed, so the seed alone repeats the game.
    virtual GameTicket newGameTicket() = 0;

    /// Milliseconds of a steady clock; the game only takes differences, to time what it
    /// records. The game reads no clock of its own.
    virtual std::int64_t clockMs() = 0;

    /// Blocks the whole window thread: no tick, no timer, no input meanwhile.
    virtual void blockThread(int milliseconds) = 0;

    /// Image-list entries, by name (letter case ignored; throws "Image '%s' not found")
    /// or by index.
    virtual ImageFrames imageByName(std::string_view name) const = 0;
    virtual ImageFrames imageAt(int index) const = 0;
};

} // namespace vintor
