/*
 * Checks a record for playing and feeds a re-played game with the real time that passes. The check
 * turns a refusal into player's text, while each advance measures the time since the one before
 * and hands it to the controls.
 */
#include "replay_viewing.h"

#include "game/replay_verifier.h"
#include "language/game_language.h"

#include <optional>
#include <string_view>
#include <utility>

namespace vintor {

QString refusalToPlay(std::span<const std::uint8_t> record) {
    const std::optional<RecordRefusal> refusal = checkReplay(record).refusal;
    if (!refusal) {
        return {};
    }
    const std::string_view text = refusalText(*refusal, gameTextLanguage());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The player must be given the member, not the parameter of the same name, which has been moved
// from by then.
ReplayViewing::ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption)
    : record(std::move(record)), watched(this->record, audience),
      shownCaption(caption.toStdString()) {
    sinceStart.start();
}

bool ReplayViewing::advance() {
    const std::int64_t nowMs = sinceStart.elapsed();
    const std::int64_t sinceLastMs = nowMs - std::exchange(lastAdvanceMs, nowMs);
    // Paused at 5000 ms and next advanced at 8000, the game gets 0 ms instead of leaping 3000.
    const std::int64_t passedMs = pausedAtLastAdvance ? 0 : sinceLastMs;
    pausedAtLastAdvance = watched.paused();
    return watched.advance(passedMs);
}

} // namespace vintor
