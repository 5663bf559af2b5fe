#include "record_judgement.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vintor::server {
namespace {

constexpr std::int64_t issuedMs = 1'800'000'000'000;
constexpr std::int64_t durationMs = 5 * 60 * 1000;

struct TimingCase {
    const char* name;
    /// When the result was stored, after the ticket's issue.
    std::int64_t storedAfterMs;
    std::optional<RecordRefusal> refusal;
};

void PrintTo(const TimingCase& timing, std::ostream* out) {
    *out << timing.name;
}

class TicketTiming : public testing::TestWithParam<TimingCase> {};

// Catches a bound off by its slack: a result as soon as its game could end (less the clocks'
// 5 s) or as late as its ticket lives is taken, a millisecond beyond either is refused.
TEST_P(TicketTiming, ResultComesWhileTheGameCouldBeOverAndTheTicketLives) {
    const GameTickets tickets(TicketSecret{});
    ReplayHeader header;
    header.ticket = tickets.issue(issuedMs);
    header.seed = score_protocol::ticketSeed(header.ticket).value();
    header.durationMs = durationMs;
    const UtcMicros storedAt = (issuedMs + GetParam().storedAfterMs) * 1000;
    const RecordJudgement judgement = judgeTicket(header, tickets, storedAt);
    EXPECT_EQ(judgement.refusal, GetParam().refusal) << judgement.detail;
    EXPECT_EQ(judgement.ticketId.empty(), GetParam().refusal.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, TicketTiming,
    testing::Values(
        TimingCase{"SoonestTaken", durationMs - earlyResultSlackMs, std::nullopt},
        TimingCase{"SoonerRefused", durationMs - earlyResultSlackMs - 1, RecordRefusal::tooSoon},
        TimingCase{"LatestTaken", durationMs + ticketLifetimeMs, std::nullopt},
        TimingCase{"LaterRefused", durationMs + ticketLifetimeMs + 1, RecordRefusal::ticketExpired},
        TimingCase{"BeforeIssueRefused", -1, RecordRefusal::tooSoon}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// Catches a token of the wrong form read as a ticket, or its seed read from the wrong field.
TEST(TicketToken, OnlyTheIssuedFormIsReadAndItsSeedIsTheOneNamed) {
    const std::string good = GameTickets(TicketSecret{}).issue(issuedMs);
    const std::optional<score_protocol::TicketFields> fields = score_protocol::readTicket(good);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->issuedMs, issuedMs);
    EXPECT_EQ(good.substr(19, 16), ticketNumberHex(fields->seed));
    const std::vector<std::string> malformed{
        "",
        good + "0",
        "2" + good.substr(1),
        good.substr(0, 17) + good.substr(18),
        good.substr(0, 36) + "0" + good.substr(36),
        [&] {
            std::string upper = good;
            upper[3] = 'A';
            return upper;
        }(),
    };
    for (const std::string& token : malformed) {
        EXPECT_FALSE(score_protocol::ticketSeed(token).has_value()) << token;
    }
}

} // namespace
} // namespace vintor::server
