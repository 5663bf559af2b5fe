#include "rate_limiter.h"

#include <algorithm>
#include <iterator>

namespace vintor::server {

namespace {

/// Past this many addresses the idle ones are forgotten before a new one is added.
constexpr std::size_t addressesKept = 10'000;

} // namespace

bool RateLimiter::admit(const std::string& address, Clock::time_point now) {
    if (perMinute <= 0) {
        return true;
    }
    const std::lock_guard guard(lock);
    auto found = buckets.find(address);
    if (found == buckets.end()) {
        if (buckets.size() >= addressesKept) {
            forgetIdle(now);
        }
        found = buckets.emplace(address, Bucket{static_cast<double>(perMinute), now}).first;
    }
    Bucket& bucket = found->second;
    refill(bucket, now);
    if (bucket.tokens < 1) {
        return false;
    }
    bucket.tokens -= 1;
    return true;
}

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    const std::chrono::duration<double> elapsed = now - bucket.updated;
    bucket.tokens = std::min<double>(perMinute, bucket.tokens + elapsed.count() * perMinute / 60);
    bucket.updated = std::max(bucket.updated, now);
}

void RateLimiter::forgetIdle(Clock::time_point now) {
    for (auto entry = buckets.begin(); entry != buckets.end();) {
        refill(entry->second, now);
        entry = entry->second.tokens >= perMinute ? buckets.erase(entry) : std::next(entry);
    }
}

} // namespace vintor::server
