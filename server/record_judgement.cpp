#include "record_judgement.h"

#include <algorithm>
#include <array>

namespace vintor::server {

namespace {

struct RefusalText {
    RecordRefusal refusal;
    std::string_view text;
    std::string_view english;
};

constexpr std::array<RefusalText, 12> refusalTexts{{
    {RecordRefusal::noTicket, "игра без билета", "a game without a ticket"},
    {RecordRefusal::forgedTicket, "билет подделан", "a forged ticket"},
    {RecordRefusal::tooSoon, "результат пришёл раньше, чем могла закончиться игра",
     "the result came before the game could have ended"},
    {RecordRefusal::ticketExpired, "билет просрочен", "the ticket has expired"},
    {RecordRefusal::ticketUsed, "билет уже использован", "the ticket was used already"},
    {RecordRefusal::unreadable, "запись повреждена", "the record is damaged"},
    {RecordRefusal::notRealTime, "игра шла не в реальном времени",
     "the game did not run in real time"},
    {RecordRefusal::inhumanReaction, "реакция быстрее человеческой", "reactions faster than human"},
    {RecordRefusal::otherResult, "счёт или уровень не совпадают с записью",
     "the score or level differ from the record"},
    {RecordRefusal::overBudget, "запись слишком долго проверять",
     "the record takes too long to check"},
    {RecordRefusal::ticketTaken, "билет занят другим результатом",
     "the ticket belongs to another result"},
    {RecordRefusal::pastItsGame, "запись длиннее своей игры", "the record runs past its game"},
}};

RecordJudgement refused(RecordRefusal refusal, std::string detail) {
    return {refusal, std::move(detail), {}};
}

} // namespace

std::string_view refusalText(RecordRefusal refusal) {
    return refusalTexts[static_cast<std::size_t>(refusal)].text;
}

std::string_view refusalTextIn(std::string_view stored, PageLanguage language) {
    const auto found = std::ranges::find(refusalTexts, stored, &RefusalText::text);
    if (found == refusalTexts.end() || language == PageLanguage::russian) {
        return stored;
    }
    return found->english;
}

std::optional<RecordRefusal> replayRefusal(Refusal refusal) {
    switch (refusal) {
    case Refusal::none:
        return std::nullopt;
    case Refusal::unreadable:
        return RecordRefusal::unreadable;
    case Refusal::notRealTime:
        return RecordRefusal::notRealTime;
    case Refusal::inhumanReaction:
        return RecordRefusal::inhumanReaction;
    case Refusal::otherResult:
        return RecordRefusal::otherResult;
    case Refusal::overBudget:
        return RecordRefusal::overBudget;
    }
    return RecordRefusal::unreadable;
}

RecordOutline outlineRecord(std::span<const std::uint8_t> record) {
    ReplayReader reader(record);
    RecordOutline outline;
    for (std::optional<ReplayEvent> event = reader.next(); event; event = reader.next()) {
        ++(event->kind == ReplayEventKind::tick ? outline.ticks : outline.events);
    }
    outline.header = reader.header();
    outline.paddingBytes = reader.bytesPastEnd();
    if (!reader.failure().empty()) {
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
    const std::int64_t sinceIssueMs = resultStoredAt / 1000 - ticket->issuedMs;
    const std::string times = "result stored " + std::to_string(sinceIssueMs) +
                              " ms after the ticket, game of " + std::to_string(header.durationMs) +
                              " ms";
    if (sinceIssueMs + earlyResultSlackMs < header.durationMs) {
        return refused(RecordRefusal::tooSoon, times);
    }
    if (sinceIssueMs > header.durationMs + ticketLifetimeMs) {
        return refused(RecordRefusal::ticketExpired, times);
    }
    return {std::nullopt, {}, ticketNumberHex(ticket->id)};
}

} // namespace vintor::server
