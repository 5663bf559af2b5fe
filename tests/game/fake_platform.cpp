/*
 * Each effect asked of the platform becomes one line of text appended to `log` in call order, with
 * nothing played, shown or scheduled, and `logged` counts those lines afterwards.
 */
#include "fake_platform.h"

#include "game/assets.h"

#include <algorithm>
#include <array>

namespace vintor::test {

namespace {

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

const char* soundName(Sound sound) {
    // Indexed by the enumerator's value, so the order must match that of `Sound`: value 2 gives
    // "miss". A value past the last name makes `at` throw.
    constexpr std::array names{"hit",      "skip", "miss",   "start",  "titleMusic",
                               "gameOver", "life", "select", "levelUp"};
    return names.at(static_cast<std::size_t>(sound));
}

} // namespace

void FakePlatform::startPlayback(Sound sound) {
    log.push_back("play " + std::string(soundName(sound)));
}

void FakePlatform::stopPlayback(Sound sound) {
    log.push_back("stop " + std::string(soundName(sound)));
}

void FakePlatform::setCursor(Cursor cursor) {
    log.push_back(cursor == Cursor::Arrow ? "cursor Arrow" : "cursor CrossHair");
}

void FakePlatform::setTimerInterval(SpawnTimer timer, int milliseconds) {
    log.push_back("interval " + std::string(timerName(timer)) + " " + std::to_string(milliseconds));
}

// Returns at once and leaves `nowMs` as it was.
void FakePlatform::blockThread(int milliseconds) {
    log.push_back("block " + std::to_string(milliseconds));
}

// Matches whole entries only: "interval mainSpawner" does not count "interval mainSpawner 900".
int FakePlatform::logged(const std::string& entry) const {
    return static_cast<int>(std::ranges::count(log, entry));
}

} // namespace vintor::test
