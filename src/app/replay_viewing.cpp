#include "replay_viewing.h"

#include <utility>

namespace vintor {

ReplayViewing::ReplayViewing(std::vector<std::uint8_t> record, Platform& audience, QString caption)
    : record(std::move(record)), watched(this->record, audience), shownCaption(std::move(caption)) {
    sinceStart.start();
}

bool ReplayViewing::advance() {
    const std::int64_t nowMs = sinceStart.elapsed();
    const std::int64_t passedMs = nowMs - std::exchange(lastAdvanceMs, nowMs);
    return watched.advance(passedMs);
}

} // namespace vintor
