#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vintor::server {

/// Allows each client address so many submissions a minute: a bucket of that many tokens per
/// address that refills evenly over the minute, so a burst of a full bucket is allowed.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    /// 0 turns the limit off.
    explicit RateLimiter(int perMinute) : perMinute(perMinute) {}

    /// Seconds until an empty bucket holds a token again.
    int secondsPerResult() const { return perMinute > 0 ? (60 + perMinute - 1) / perMinute : 0; }

    /// Takes a token of `address`; false when its bucket is empty.
    bool admit(const std::string& address, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };

    /// Refills `bucket` up to `now`.
    void refill(Bucket& bucket, Clock::time_point now) const;
    /// Forgets the addresses whose buckets are full again, so that the table stays small.
    void forgetIdle(Clock::time_point now);

    const int perMinute;
    std::mutex lock;
    std::unordered_map<std::string, Bucket> buckets;
};

} // namespace vintor::server
