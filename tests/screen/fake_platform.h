/*
 * Test doubles that turn calls on the platform and the menu into text lines appended to a log the
 * test owns. Giving both classes the same log puts sounds, timer changes, pauses and menu actions
 * in one sequence, so a test can check their order. Picture queries leave no line and are answered
 * from a fixed table.
 */
#pragma once

#include "game/platform.h"
#include "screen/pointer_input.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace vintor::test {

/// One line per call that reaches the world outside the rules, in call order.
using EventLog = std::vector<std::string>;

/// Name and frames of each of the 17 pictures, in list order.
struct FakeImage {
    const char* name;
    int frameWidth;
    int frameHeight;
    int frameCount;
};

// A picture's position here is the index that lookups return, so reordering rows renumbers
// pictures: "shar" is 2, "miss" is 8.
inline constexpr std::array<FakeImage, 17> fakeImages{{
    {"fon", 800, 600, 1},
    {"bullet", 7, 7, 1},
    {"shar", 98, 98, 24},
    {"sharhit", 98, 98, 11},
    {"result1", 98, 98, 1},
    {"result3", 98, 98, 1},
    {"result5", 98, 98, 1},
    {"life", 70, 57, 22},
    {"miss", 98, 98, 1},
    {"lifes", 20, 16, 1},
    {"zvukoff", 50, 30, 1},
    {"zvukon", 50, 30, 1},
    {"zvukselectoff", 50, 30, 1},
    {"zvukselecton", 50, 30, 1},
    {"about1", 600, 250, 1},
    {"about2", 600, 250, 1},
    {"about3", 600, 250, 1},
}};

/// Records sounds, pauses and timer changes; draws random numbers from a fixed value.
class FakePlatform : public Platform {
public:
    // Keeps a reference, so the log must outlive this object.
    explicit FakePlatform(EventLog& log) : log(log) {}

    void startPlayback(std::string_view sound) override {
        log.push_back("play " + std::string(sound));
    }
    void stopPlayback(std::string_view sound) override {
        log.push_back("stop " + std::string(sound));
    }
    void setCursor(Cursor) override {}
    void setTimerInterval(SpawnTimer timer, int milliseconds) override {
        // Timers are logged from one: enumerator value 0 set to 500 ms gives "tmr1 500".
        log.push_back("tmr" + std::to_string(static_cast<int>(timer) + 1) + " " +
                      std::to_string(milliseconds));
    }
    // Zero lies within the range for every positive bound, so runs repeat exactly.
    int randomBelow(int) override { return 0; }
    void blockThread(int milliseconds) override {
        // Only logs the pause, so tests don't wait.
        log.push_back("block " + std::to_string(milliseconds));
    }
    ImageFrames imageByName(std::string_view name) const override {
        for (int index = 0; index < static_cast<int>(fakeImages.size()); ++index) {
            if (name == fakeImages[index].name)
                return imageAt(index);
        }
        // An unknown name throws rather than yielding an empty picture.
        throw std::runtime_error("Image '" + std::string(name) + "' not found");
    }
    ImageFrames imageAt(int index) const override {
        // The checked access throws std::out_of_range, also for a negative index, which converts
        // to a huge unsigned one.
        const FakeImage& image = fakeImages.at(index);
        return {index, image.frameWidth, image.frameHeight, image.frameCount};
    }

private:
    EventLog& log;
};

/// Records which menu action the main window was asked for.
class FakeMenuActions : public MenuActions {
public:
    explicit FakeMenuActions(EventLog& log) : log(log) {}

    void closeMainWindow() override { log.push_back("closeMainWindow"); }
    void OpenScorePage() override { log.push_back("OpenScorePage"); }
    void OpenSendForm() override { log.push_back("OpenSendForm"); }
    void ToggleSound() override { log.push_back("ToggleSound"); }

private:
    // Owned by the test, which may also pass it to the platform.
    EventLog& log;
};

} // namespace vintor::test
