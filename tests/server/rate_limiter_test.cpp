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
};

struct LimitCase {
    const char* name;
    int perMinute;
    std::vector<Ask> asks;
};

// Catches a bucket that refills too fast or not at all, addresses that share a bucket, a burst
// larger than the limit, and a limit of 0 that limits: each ask, in virtual time, is admitted
// or not as its row says.
TEST(RateLimiter, AdmitsABucketPerAddressThatRefillsOverTheMinute) {
    const std::vector<LimitCase> cases{
        {"burst of the limit, then none",
         2,
         {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 0ms, false}}},
        {"one token back after its share of the minute",
         2,
         {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 29'999ms, false}, {"a", 30'000ms, true}}},
        {"each address its own bucket",
         1,
         {{"a", 0ms, true}, {"b", 0ms, true}, {"a", 1ms, false}, {"b", 1ms, false}}},
        {"a full minute refills no more than the limit",
         2,
         {{"a", 0ms, true},
          {"a", 600'000ms, true},
          {"a", 600'000ms, true},
          {"a", 600'000ms, false}}},
        {"off", 0, {{"a", 0ms, true}, {"a", 0ms, true}, {"a", 0ms, true}}},
    };
    const RateLimiter::Clock::time_point start{};
    for (const LimitCase& c : cases) {
        RateLimiter limiter(c.perMinute);
        for (const Ask& ask : c.asks) {
            EXPECT_EQ(limiter.admit(ask.address, start + ask.at), ask.admitted)
                << c.name << ": " << ask.address << " at " << ask.at.count() << " ms";
        }
    }
}

// Catches a Retry-After that sends a refused client back before its bucket holds a token.
TEST(RateLimiter, SaysWhenAnEmptyBucketHoldsATokenAgain) {
    EXPECT_EQ(RateLimiter(30).secondsPerResult(), 2);
    EXPECT_EQ(RateLimiter(7).secondsPerResult(), 9);
    EXPECT_EQ(RateLimiter(120).secondsPerResult(), 1);
    EXPECT_EQ(RateLimiter(0).secondsPerResult(), 0);
}

} // namespace
} // namespace vintor::server
