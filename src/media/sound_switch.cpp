#include "sound_switch.h"

#include "game/assets.h"
namespace vintor {

namespace {

void setAllGains(WaveList& waves, std::int32_t gain) {
    for (int i = 0; i < waves.count(); ++i) {
        waves.setGain(waves.entryAt(i), gain);
    }
}

void play(WaveList& waves, std::string_view name) {
    waves.startPlayback(waves.entryByName(name));
}

void stop(WaveList& waves, std::string_view name) {
    waves.stopPlayback(waves.entryByName(name));
}

} // namespace

void toggleSound(GameVariables& vars, WaveList& waves) {
    if (!vars.soundOn) {
        // Levels first, so the click and the music are heard.
        setAllGains(waves, fullGain);
        play(waves, sounds::select);
        if (vars.gameMode > GameMode::playing) {
            play(waves, sounds::titleMusic);
        }
        vars.soundOn = true;
        return;
    }
    // Looping and long sounds stop at once; the click starts before the levels drop, so it
    // is heard to its end like every one-shot already sounding.
    for (std::string_view name : {sounds::titleMusic, sounds::miss, sounds::life, sounds::skip}) {
        stop(waves, name);
    }
    play(waves, sounds::select);
    setAllGains(waves, silentGain);
    vars.soundOn = false;
}

} // namespace vintor
