#pragma once

#include <functional>
#include <string>

namespace vintor {

/// The overlay's own words in the game's language, UTF-8. The front end that has translations
/// passes every word as written through them; the others show the words as written.
struct OverlayWords {
    std::string credit;
    /// The level banner in play and the HUD's labels, each followed by its number.
    std::string bannerLabel;
    std::string levelLabel;
    std::string scoreLabel;
    std::string lost;
    std::string result;
    std::string hitsLabel;
    std::string missesLabel;
    std::string skippedLabel;
    std::string send;
    std::string unfair;
    std::string start;
    std::string about;
    std::string records;
    std::string exit;
    /// Before a watched game's player.
    std::string replayLabel;

    bool operator==(const OverlayWords&) const = default;

    /// Russian, as the game was written.
    static OverlayWords asWritten();
    /// Every word as written, passed through `translate`.
    static OverlayWords translated(const std::function<std::string(const char*)>& translate);
};

} // namespace vintor
