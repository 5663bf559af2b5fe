/*
 * Keeps token buckets in a list ordered by last use, with a map from address to list position, so
 * neither lookup nor eviction scans. Admitting a request finds or creates its bucket, refills it
 * for the time passed, then takes a token or works out the wait. One mutex covers both containers.
 */
#include "rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace vintor::server {

RateLimit RateLimit::perMinute(int perMinute) {
    constexpr std::chrono::milliseconds minute{60'000};
    return {perMinute, perMinute > 0 ? minute / perMinute : minute};
}

RateLimiter::Admission RateLimiter::admit(const std::string& address, Clock::time_point now) {
    if (limit.burst <= 0) {
        return {};
    }
    const std::lock_guard guard(lock);
    Bucket& bucket = bucketOf(address, now);
    refill(bucket, now);
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return {};
    }
    const double secondsPerToken = std::chrono::duration<double>(limit.refillEvery).count();
    // With 0.25 tokens left and one token every 2 s, the wait is 1.5 s, rounded up to 2.
    const double wait = (1 - bucket.tokens) * secondsPerToken;
    return {false, std::max(1, static_cast<int>(std::ceil(wait)))};
}

RateLimiter::Bucket& RateLimiter::bucketOf(const std::string& address, Clock::time_point now) {
    const auto found = byAddress.find(address);
    if (found != byAddress.end()) {
        // Splicing moves the node without invalidating the iterator the map holds.
        byAge.splice(byAge.end(), byAge, found->second);
        return byAge.back();
    }
    // The address asked least lately has had the longest to refill: forgetting it costs least.
    if (byAddress.size() >= mostAddresses) {
        byAddress.erase(byAge.front().address);
        byAge.pop_front();
    }
    byAge.push_back({address, static_cast<double>(limit.burst), now});
    byAddress.emplace(address, std::prev(byAge.end()));
    return byAge.back();
}

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    const double refilled = elapsed / std::chrono::duration<double>(limit.refillEvery).count();
    bucket.tokens = std::min<double>(limit.burst, bucket.tokens + std::max(0.0, refilled));
    // Never moves back, so a late-arriving earlier time cannot have an interval counted twice.
    bucket.updated = std::max(bucket.updated, now);
}

} // namespace vintor::server
