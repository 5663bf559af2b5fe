#pragma once

#include "game/platform.h"

/// A world that does nothing: no sound is heard, no pointer or timer changes, no time passes.
class SilentPlatform final : public vintor::Platform {
public:
    void startPlayback(vintor::Sound) override {}
    void stopPlayback(vintor::Sound) override {}
    void setCursor(vintor::Cursor) override {}
    void setTimerInterval(vintor::SpawnTimer, int) override {}
    vintor::GameTicket newGameTicket() override { return {}; }
    std::int64_t clockMs() override { return 0; }
    void blockThread(int) override {}
};
