#include "rate_limiter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace vintor::server {
namespace {

using namespace std::chrono_literals;

struct Ask {
    const char* address;
    /// Since the first ask.
    std::chrono::milliseconds at;
    bool admitted;
    /// The Retry-After of a refusal.
    int retryAfterSeconds = 0;
};

struct LimitCase {
    const char* name;
    RateLimit limit;
    std::vector<Ask> asks;
    std::size_t mostAddresses = RateLimiter::addressesKept;
};

// Catches a bucket that refills too fast or not at all, addresses that share a bucket, a burst
// larger than the limit, a limit of 0 that limits, a Retry-After that sends a refused client
// back before its bucket holds a token (or long after), and a table of addresses that grows
// past its bound or forgets the address asked last: each ask, in virtual time, is admitted or
// not as its row says.
TEST(RateLimiter, AdmitsABucketPerAddressThatRefillsAtItsRate) {
    const std::vector<LimitCase> cases{
        {"burst of the limit, then none",
         RateLimit::perMinute(2),
         {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 0ms, false, 30}}},
        {"one token back after its share of the minute",
         RateLimit::perMinute(2),
         {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 29'999ms, false, 1}, {"a", 30'000ms, true}}},
        {"each address its own bucket",
         RateLimit::perMinute(1),
         {{"a", 0ms, true}, {"b", 0ms, true}, {"a", 1ms, false, 60}, {"b", 1ms, false, 60}}},
        {"a full minute refills no more than the limit",
         RateLimit::perMinute(2),
         {{"a", 0ms, true},
          {"a", 600'000ms, true},
          {"a", 600'000ms, true},
          {"a", 600'000ms, false, 30}}},
        {"a share of a minute that is no whole second, rounded up",
         RateLimit::perMinute(7),
         {{"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, false, 9}}},
        {"a burst, then a token every 10 s; the wait counts down",
         {3, 10s},
         {{"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, true},
          {"a", 0ms, false, 10},
          {"a", 2'500ms, false, 8},
          {"a", 10'000ms, true},
          {"a", 10'000ms, false, 10}}},
        {"the address asked least lately is forgotten past the bound",
         {1, 60s},
         {{"a", 0ms, true},
          {"b", 1ms, true},
          {"a", 2ms, false, 60},
          {"c", 3ms, true},
          {"b", 4ms, true},
          {"c", 5ms, false, 60}},
         2},
        {"off", RateLimit::perMinute(0), {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 0ms, true}}},
    };
    const RateLimiter::Clock::time_point start{};
    for (const LimitCase& c : cases) {
        RateLimiter limiter(c.limit, c.mostAddresses);
        for (const Ask& ask : c.asks) {
            const RateLimiter::Admission admission = limiter.admit(ask.address, start + ask.at);
            EXPECT_EQ(admission.admitted, ask.admitted)
                << c.name << ": " << ask.address << " at " << ask.at.count() << " ms";
            EXPECT_EQ(admission.retryAfterSeconds, ask.retryAfterSeconds)
                << c.name << ": " << ask.address << " at " << ask.at.count() << " ms";
        }
    }
}

} // namespace
} // namespace vintor::server
