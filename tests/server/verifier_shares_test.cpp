#include "http_status.h"
#include "verifier_shares.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vintor::server::test {
namespace {

using namespace http_status;
using Clock = VerifierShares::Clock;

struct AdmissionCase {
    const char* address;
    unsigned status;
};

// Catches a few addresses that take every place with the verifiers: once they hold all but the
// kept quarter, only an address with nothing in flight gets one, and no address more than its
// own share.
TEST(VerifierShares, AQuarterOfThePlacesIsKeptForAddressesWithNothingInFlight) {
    const auto shares = std::make_shared<VerifierShares>(4, VerifierShareLimits{.places = 2});
    const Clock::time_point now = Clock::now();
    const std::vector<AdmissionCase> cases{
        {"flood-a", ok},          {"flood-a", ok}, {"flood-a", tooManyRequests}, {"flood-b", ok},
        {"flood-b", unavailable}, {"player", ok},  {"late", unavailable},
    };
    std::vector<VerifierPlace> held;
    for (const AdmissionCase& c : cases) {
        VerifierShares::Admission admission = shares->admit(c.address, 100, now);
        EXPECT_EQ(admission.status, c.status) << c.address << " #" << held.size();
        EXPECT_EQ(admission.place.has_value(), c.status == ok) << c.address;
        if (admission.place) {
            held.push_back(std::move(*admission.place));
        }
    }
    held.pop_back();
    EXPECT_EQ(shares->admit("late", 100, now).status, ok);
}

// Catches records re-played without a bound on an address's work: its bank of ticks empties and
// fills again with time, and the wait it is told is the time the bank needs.
TEST(VerifierShares, AnAddressReplaysNoMoreTicksThanItsBankHolds) {
    const auto shares = std::make_shared<VerifierShares>(
        8, VerifierShareLimits{.places = 2, .ticksPerMinute = 6000, .mostBankedTicks = 12'000});
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(shares->admit("player", 12'000, start).status, ok);
    const VerifierShares::Admission early = shares->admit("player", 3000, start);
    EXPECT_EQ(early.status, tooManyRequests);
    EXPECT_EQ(early.retryAfterSeconds, 30);
    EXPECT_EQ(shares->admit("other", 12'000, start).status, ok);
    EXPECT_EQ(shares->admit("player", 3000, start + std::chrono::seconds(30)).status, ok);
}

} // namespace
} // namespace vintor::server::test
