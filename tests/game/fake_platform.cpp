#include "fake_platform.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace vintor::test {

namespace {

struct Entry {
    std::string_view name;
    int frameWidth;
    int frameHeight;
    int frameCount;
};

/// The image list, in its fixed order.
constexpr std::array<Entry, 17> imageTable{{
    {"Fon", 800, 600, 1},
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

bool sameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char l, unsigned char r) { return std::tolower(l) == std::tolower(r); });
}

const char* timerName(SpawnTimer timer) {
    switch (timer) {
    case SpawnTimer::main:
        return "mainSpawner";
    case SpawnTimer::extra:
        return "extraSpawner";
    case SpawnTimer::late:
        return "lateSpawner";
    }
    return "?";
}

} // namespace

void FakePlatform::startPlayback(std::string_view sound) {
    log.push_back("play " + std::string(sound));
}

void FakePlatform::stopPlayback(std::string_view sound) {
    log.push_back("stop " + std::string(sound));
}

void FakePlatform::setCursor(Cursor cursor) {
    log.push_back(cursor == Cursor::Arrow ? "cursor Arrow" : "cursor CrossHair");
}

void FakePlatform::setTimerInterval(SpawnTimer timer, int milliseconds) {
    log.push_back("interval " + std::string(timerName(timer)) + " " + std::to_string(milliseconds));
}

int FakePlatform::randomBelow(int n) {
    draws.push_back(n);
    if (scriptedRandoms.empty()) {
        return std::uniform_int_distribution<int>(0, n - 1)(generator);
    }
    const int value = scriptedRandoms.front();
    scriptedRandoms.pop_front();
    if (value < 0 || value >= n) {
        throw std::logic_error("scripted random number out of range");
    }
    return value;
}

void FakePlatform::blockThread(int milliseconds) {
    log.push_back("block " + std::to_string(milliseconds));
}

ImageFrames FakePlatform::imageByName(std::string_view name) const {
    const auto found = std::ranges::find_if(
        imageTable, [name](const Entry& entry) { return sameLetters(entry.name, name); });
    if (found == imageTable.end()) {
        throw std::runtime_error("Image '" + std::string(name) + "' not found");
    }
    return imageAt(static_cast<int>(found - imageTable.begin()));
}

ImageFrames FakePlatform::imageAt(int index) const {
    const Entry& entry = imageTable.at(static_cast<std::size_t>(index));
    return {index, entry.frameWidth, entry.frameHeight, entry.frameCount};
}

int FakePlatform::logged(const std::string& entry) const {
    return static_cast<int>(std::ranges::count(log, entry));
}

} // namespace vintor::test
