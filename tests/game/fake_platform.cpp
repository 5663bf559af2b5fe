#include "fake_platform.h"

#include "game/assets.h"

#include <algorithm>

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

void FakePlatform::blockThread(int milliseconds) {
    log.push_back("block " + std::to_string(milliseconds));
}

int FakePlatform::logged(const std::string& entry) const {
    return static_cast<int>(std::ranges::count(log, entry));
}

} // namespace vintor::test
