#pragma once

#include "frame/overlay_words.h"

namespace vintor {

/// The overlay's words in the language of the translation installed for the run.
OverlayWords translatedOverlayWords();

} // namespace vintor
