/*
 * Judges a record without playing it, in two separate steps. The outline walks the events to
 * measure the work and detect unreadable data; the ticket check then needs only the header and the
 * time the result was stored. In both, a set refusal means the record failed.
 */
#include "record_judgement.h"

#include <utility>

namespace vintor::server {

namespace {

RecordJudgement refused(RecordRefusal refusal, std::string detail) {
    return {refusal, std::move(detail), {}};
}

} // namespace

RecordOutline outlineRecord(std::span<const std::uint8_t> record) {
    ReplayReader reader(record);
    RecordOutline outline;
    for (std::optional<ReplayEvent> event = reader.next(); event; event = reader.next()) {
        ++(event->kind == ReplayEventKind::tick ? outline.ticks : outline.events);
    }
    // After a failed read the counts cover only the events before the failure.
    outline.header = reader.header();
    outline.paddingBytes = reader.bytesPastEnd();
    if (!reader.failure().empty()) {
        // Bytes past the end refuse nothing by themselves; they only pick the reason once the
        // reader has failed.
        outline.refusal =
            reader.bytesPastEnd() > 0 ? RecordRefusal::pastItsGame : RecordRefusal::unreadable;
        outline.detail = reader.failure();
    }
    return outline;
}
RecordJudgement judgeTicket(const ReplayHeader& header, const GameTickets& tickets,
                            UtcMicros resultStoredAt) {
    if (header.ticket.empty()) {
        return refused(RecordRefusal::noTicket, "the record has no ticket");
    }
    const std::optional<score_protocol::TicketFields> ticket = tickets.check(header.ticket);
    if (!ticket) {
        return refused(RecordRefusal::forgedTicket, "the ticket is malformed or not signed here");
    }
    if (ticket->seed != header.seed) {
        return refused(RecordRefusal::forgedTicket, "the record's seed is not its ticket's");
    }
    // The stored time is in microseconds, the ticket's in milliseconds.
    const std::int64_t sinceIssueMs = resultStoredAt / 1000 - ticket->issuedMs;
    const std::string times = "result stored " + std::to_string(sinceIssueMs) +
                              " ms after the ticket, game of " + std::to_string(header.durationMs) +
                              " ms";
    // With 5000 ms of slack, a 60000 ms game is accepted from 55000 ms after issue, up to 3660000
    // ms by the next check.
    if (sinceIssueMs + earlyResultSlackMs < header.durationMs) {
        return refused(RecordRefusal::tooSoon, times);
    }
    if (sinceIssueMs > header.durationMs + ticketLifetimeMs) {
        return refused(RecordRefusal::ticketExpired, times);
    }
    return {std::nullopt, {}, ticketNumberHex(ticket->id)};
}

} // namespace vintor::server
