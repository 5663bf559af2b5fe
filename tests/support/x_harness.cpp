/*
 * Starts a program as a separate process and plays its user through the X server: windows are
 * found by title, pixels are read back, and pointer and keys are faked with the XTest extension.
 * Process and screen share nothing but the polling wait, which both use because neither a start-up
 * nor an exit happens at a known moment. A caller normally starts the program, waits for its
 * window, and passes the id found to the other calls. Input calls return once the X server has
 * handled the request, not once the program has reacted, so results need a wait of their own.
 */
#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vintor::e2e {

namespace {

/// How often waits look again.
constexpr milliseconds pollEvery{10};
/// Exit codes of processes ended by a signal, as shells report them.
constexpr int signalExitBase = 128;

// Expects the status of a process that has ended. A process killed by SIGKILL (9) gives 137.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : signalExitBase + WTERMSIG(status);
}

/// The colour channel of `pixel` under `mask`, as 0..255.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Without this the search for the lowest set bit below would never end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // The channel's largest value, used to stretch it to 0..255. For mask 0xF800 the shift is 11
    // and the maximum 31, so a channel value of 16 becomes 16 * 255 / 31 = 131.
    const unsigned long maximum = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / maximum);
}

} // namespace

// The condition is tested before the deadline, so it runs at least once even with a zero timeout,
// and once more after the last sleep. The wait can overrun by about one poll interval plus the
// time `done` takes.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollEvery);
    }
    return true;
}

Program::Program(const std::string& path, const std::vector<std::string>& extraEnvironment,
                 const std::string& errorLog, const std::vector<std::string>& arguments) {
    // The extra variables take the place of inherited ones of the same name: a test run under
    // QT_QPA_PLATFORM=offscreen must still show the program on the X screen.
    const auto overridden = [&](std::string_view variable) {
        return std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                           [&](const std::string& extra) {
                               // The name keeps its '=', so "DISPLAY=" does not match a longer
                               // name such as "DISPLAY_X=". Every extra entry must therefore
                               // contain one.
                               const std::string_view name =
                                   std::string_view(extra).substr(0, extra.find('=') + 1);
                               return variable.starts_with(name);
                           });
    };
    // Holds borrowed pointers into `environ` and `extraEnvironment`; they need to last only until
    // posix_spawn returns, as the child gets its own copy.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!overridden(*variable)) {
            environment.push_back(*variable);
        }
    }
    for (const std::string& variable : extraEnvironment) {
        environment.push_back(const_cast<char*>(variable.c_str()));
    }
    environment.push_back(nullptr);
    // By convention the first argument is the program's own path.
    std::vector<char*> commandLine{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) {
        commandLine.push_back(const_cast<char*>(argument.c_str()));
    }
    commandLine.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!errorLog.empty()) {
        // Carried out in the child, so the test's own standard error is untouched; an earlier log
        // of that name is emptied.
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const int failed =
        posix_spawn(&id, path.c_str(), &files, nullptr, commandLine.data(), environment.data());
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself. Throwing here means the destructor never runs,
    // so no kill is sent to an id that was not set.
    if (failed != 0) {
        throw std::runtime_error("cannot start " + path);
    }
}

Program::~Program() {
    // An exit code means the process has been reaped and its id may already belong to another
    // process, which must not be killed.
    if (exitCode) {
        return;
    }
    kill(id, SIGKILL);
    int status = 0;
    // Collects the killed child so that it does not stay behind as a zombie.
    waitpid(id, &status, 0);
}

std::optional<int> Program::waitForExit(milliseconds timeout) {
    waitUntil(
        [this] {
            int status = 0;
            // WNOHANG returns 0 while the child runs, which keeps the polling going. Once it has
            // been reaped, waitpid no longer returns its id, and the stored exit code answers
            // later calls.
            if (waitpid(id, &status, WNOHANG) == id) {
                exitCode = exitCodeOf(status);
            }
            return exitCode.has_value();
        },
        timeout);
    return exitCode;
}

Screen::Screen() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) {
        throw std::runtime_error("no X display (run under xvfb-run)");
    }
}

Screen::~Screen() {
    XCloseDisplay(display);
}

// Returns an empty title when the window has no UTF-8 _NET_WM_NAME. The limit of 1024 counts
// 32-bit units, so up to 4096 bytes are read.
std::string Screen::titleOf(WindowId window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format,
                           &length, &remaining, &value) == Success &&
        value != nullptr) {
        title.assign(reinterpret_cast<const char*>(value), length);
        XFree(value);
    }
    return title;
}

// Looks only at direct children of the root window, where a program's window stays as long as no
// window manager wraps it in a frame.
std::optional<WindowId> Screen::findWindow(const std::string& title, milliseconds timeout) {
    std::optional<WindowId> found;
    waitUntil(
        [&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children,
                           &count) == 0) {
                return false;
            }
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                // A window can carry its title before it is mapped, so it must also be viewable
                // before it counts as found.
                if (titleOf(children[i]) == title &&
                    XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
            return found.has_value();
        },
        timeout);
    return found;
}

Size Screen::clientSize(WindowId window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

Rgb Screen::grabPixel(WindowId window, int x, int y) {
    // The pixel must lie inside a window that is on screen; the server refuses the request
    // otherwise.
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("cannot read the window's pixels");
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Rgb colour{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                     channel(pixel, image->blue_mask)};
    XDestroyImage(image);
    return colour;
}

void Screen::moveTo(WindowId window, int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates, so the window's position is added first.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

void Screen::clickAt(WindowId window, int x, int y, unsigned button) {
    // Fake button events carry no position and act wherever the pointer is, so the move has to
    // come first.
    moveTo(window, x, y);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void Screen::typeText(const std::string& text) {
    for (char character : text) {
        // Each character is looked up as a keysym name, which works for letters and digits because
        // they are their own names; a space, for instance, is named "space".
        pressKey(std::string(1, character));
    }
}

void Screen::pressKey(const std::string& keysymName) {
    // An unknown name gives no keysym and so key code 0. No modifier is held, so a capital letter
    // would press the same key as its lower-case form.
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(keysymName.c_str()));
    if (key == 0) {
        throw std::runtime_error("no key for " + keysymName);
    }
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
}

void Screen::closeWindow(WindowId window) {
    XEvent event{};
    // A close request is a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. It goes to the
    // window's own client, which decides what to do, so the window may still be open on return.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

} // namespace vintor::e2e
