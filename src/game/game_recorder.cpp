/*
 * Stamps what enters a game with the time since its start and passes it to a writer that exists
 * only while recording. begin opens the writer, tick and add go through sinceStart, which may drop
 * it, and finish turns it into the kept bytes.
 */
#include "game_recorder.h"

#include <utility>

namespace vintor {

namespace {

/// Room kept for the header and the last tick, so that a finished record stays in bounds.
constexpr std::size_t headerRoom = 1024;

} // namespace

void GameRecorder::begin(std::int64_t clockMs, GameTicket ticket,
                         std::vector<LeftoverShot> leftoverShots) {
    record.clear();
    writer.emplace(std::move(ticket), std::move(leftoverShots));
    startMs = clockMs;
    lastTickMs = 0;
}

std::optional<std::int64_t> GameRecorder::sinceStart(std::int64_t clockMs) {
    const std::int64_t timeMs = clockMs - startMs;
    if (timeMs > maxGameMs || writer->size() + headerRoom > maxRecordBytes) {
        // Ends recording() for this game; record, emptied by begin, stays empty.
        writer.reset();
        return std::nullopt;
    }
    return timeMs;
}

void GameRecorder::tick(std::int64_t clockMs) {
    if (const auto timeMs = sinceStart(clockMs)) {
        writer->tick(*timeMs);
        lastTickMs = *timeMs;
    }
}

void GameRecorder::add(ReplayEventKind kind, std::int64_t clockMs, int x, int y) {
    if (const auto timeMs = sinceStart(clockMs)) {
        writer->add({kind, *timeMs, x, y});
    }
}

void GameRecorder::finish() {
    // Needs an open writer, so callers ask recording() again after tick.
    record = writer->finish(lastTickMs);
    writer.reset();
}

} // namespace vintor
