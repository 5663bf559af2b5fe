#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vintor::server {

/// How much one client address may do: a bucket of `burst` tokens, one taken by each request,
/// refilled with one token every `refillEvery`.
struct RateLimit {
    int burst = 0;
    std::chrono::milliseconds refillEvery{0};

    /// `perMinute` requests a minute, refilled evenly, a full minute's worth at once; 0 is no
    /// limit.
    static RateLimit perMinute(int perMinute);
};

/// Holds each client address to a rate limit, a bucket per address.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    /// Past this many addresses the one asked least lately is forgotten.
    static constexpr std::size_t addressesKept = 10'000;

    /// A burst of 0 turns the limit off.
    explicit RateLimiter(RateLimit limit, std::size_t mostAddresses = addressesKept)
        : limit(limit), mostAddresses(mostAddresses) {}

    /// Whether a request was let through, and when not, the whole seconds (at least 1) until
    /// its address has a token again.
    struct Admission {
        bool admitted = true;
        int retryAfterSeconds = 0;
    };

    /// Takes a token of `address`, unless its bucket is empty.
    Admission admit(const std::string& address, Clock::time_point now);

private:
    struct Bucket {
        std::string address;
        double tokens = 0;
        Clock::time_point updated;
    };
    using Buckets = std::list<Bucket>;

    /// Refills `bucket` up to `now`.
    void refill(Bucket& bucket, Clock::time_point now) const;
    /// The bucket of `address`, the last in `byAge` from now on; a full one when it is new.
    Bucket& bucketOf(const std::string& address, Clock::time_point now);

    const RateLimit limit;
    const std::size_t mostAddresses;
    std::mutex lock;
    /// The buckets, the one asked least lately first.
    Buckets byAge;
    std::unordered_map<std::string, Buckets::iterator> byAddress;
};

} // namespace vintor::server
