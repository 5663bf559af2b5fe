#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

/// Xlib's connection; its header stays out of here, since its macros clash with Qt's names.
struct _XDisplay;

namespace vintor::e2e {

/// An X window's id (Xlib's Window).
using WindowId = unsigned long;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// Polls `done` every few milliseconds until it holds or `timeout` has passed.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout);

/// The program under test, started as a real process; killed if still running at the end.
class Program {
public:
    /// Starts `path` with the test's environment plus `extraEnvironment` ("NAME=value") and
    /// `arguments`; its standard error goes to the file `errorLog` when one is named.
    Program(const std::string& path, const std::vector<std::string>& extraEnvironment,
            const std::string& errorLog = {}, const std::vector<std::string>& arguments = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return id; }
    /// The exit code once the program has ended by itself within `timeout`; a death by signal
    /// counts as 128 + signal.
    std::optional<int> waitForExit(milliseconds timeout);

private:
    pid_t id = -1;
    std::optional<int> exitCode;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

/// A connection to the X server the program shows its window on, with what a player does.
class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    /// The top-level window with this title once it is on screen, or nothing after `timeout`.
    std::optional<WindowId> findWindow(const std::string& title, milliseconds timeout);
    /// The window's inner area in pixels.
    Size clientSize(WindowId window);
    /// One pixel of the window's inner area.
    Rgb grabPixel(WindowId window, int x, int y);
    /// Moves the pointer to (x, y) of the window's inner area.
    void moveTo(WindowId window, int x, int y);
    /// Moves there and presses and releases a mouse button.
    void clickAt(WindowId window, int x, int y, unsigned button = 1);
    /// Types lower-case Latin letters and digits on the keyboard, into whatever has the focus.
    void typeText(const std::string& text);
    /// Presses and releases one key, named as X names its keysym ("Return").
    void pressKey(const std::string& keysymName);
    /// Asks the window to close, as its close button does.
    void closeWindow(WindowId window);

private:
    std::string titleOf(WindowId window);

    _XDisplay* display;
};

} // namespace vintor::e2e
