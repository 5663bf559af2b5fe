#include "sound_switch.h"

namespace vintor {

namespace {

void setAllGains(WaveList& waves, std::int32_t gain) {
    for (int i = 0; i < waves.count(); ++i) {
        waves.setGain(waves.entryAt(i), gain);
    }
}

void play(WaveList& waves, Sound sound) {
    waves.startPlayback(waves.entryOf(sound));
}

void stop(WaveList& waves, Sound sound) {
    waves.stopPlayback(waves.entryOf(sound));
}

} // namespace

void toggleSound(GameVariables& vars, WaveList& waves) {
    if (!vars.soundOn) {
        // Levels first, so the click and the music are heard.
        setAllGains(waves, fullGain);
        play(waves, Sound::select);
        if (vars.gameMode > GameMode::playing) {
            play(waves, Sound::titleMusic);
        }
        vars.soundOn = true;
        return;
    }
    // Looping and long sounds stop at once; the click starts before the levels drop, so it
    // is heard to its end like every one-shot already sounding.
    for (Sound sound : {Sound::titleMusic, Sound::miss, Sound::life, Sound::skip}) {
        stop(waves, sound);
    }
    play(waves, Sound::select);
    setAllGains(waves, silentGain);
    vars.soundOn = false;
}

} // namespace vintor
