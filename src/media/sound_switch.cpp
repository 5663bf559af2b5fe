#include "sound_switch.h"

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
    if (vars.soundOn == 0) {
        // Levels first, so the click and the music are heard.
        setAllGains(waves, fullGain);
        play(waves, "select");
        if (vars.gameMode > gmPlaying) {
            play(waves, "begin");
        }
        vars.soundOn = 1;
        return;
    }
    // Looping and long sounds stop at once; the click starts before the levels drop, so it
    // is heard to its end like every one-shot already sounding.
    for (const char* name : {"begin", "miss", "life", "skip"}) {
        stop(waves, name);
    }
    play(waves, "select");
    setAllGains(waves, silentGain);
    vars.soundOn = 0;
}

} // namespace vintor
