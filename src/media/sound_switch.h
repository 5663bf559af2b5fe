#pragma once

#include "game/game_variables.h"
#include "wave_list.h"

namespace vintor {

/// The sound icon: all levels to full or to silence, with a "select" click either way, and
/// the title music back when sound comes on outside play. Flips soundOn.
void toggleSound(GameVariables& vars, WaveList& waves);

} // namespace vintor
