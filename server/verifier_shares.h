#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vintor::server {

class VerifierShares;

/// A record's place with the verifiers, held from its admission until its verdict is stored or
/// its re-play dropped; given back when it goes.
class VerifierPlace {
public:
    VerifierPlace() = default;
    VerifierPlace(std::shared_ptr<VerifierShares> shares, std::string address);
    ~VerifierPlace() { giveBack(); }
    VerifierPlace(VerifierPlace&& other) noexcept = default;
    VerifierPlace& operator=(VerifierPlace&& other) noexcept;
    VerifierPlace(const VerifierPlace&) = delete;
    VerifierPlace& operator=(const VerifierPlace&) = delete;

private:
    void giveBack();

    std::shared_ptr<VerifierShares> shares;
    std::string address;
};

/// What one client address may have of the verifiers.
struct VerifierShareLimits {
    /// Records waiting for or in their re-play.
    std::size_t places = 2;
    /// The frame ticks one address's records may have re-played a minute: eight games played
    /// at once behind one address, in real time.
    std::int64_t ticksPerMinute = 8 * 6000;
    /// The most an address saves up: the longest game's ticks, so that any game can be verified.
    std::int64_t mostBankedTicks = 720'000;
};

/// The verifiers' places and their time, shared out by client address, so that a few addresses
/// that flood the server with records cannot keep anyone else's from being judged. Each address
/// has a few places, and a bank of frame ticks to re-play that fills again at a steady rate; a
/// quarter of all places is kept for addresses that have nothing with the verifiers.
class VerifierShares : public std::enable_shared_from_this<VerifierShares> {
public:
    using Clock = std::chrono::steady_clock;

    /// A place, or when to ask again: 429 when the address has used its share, 503 when the
    /// verifiers are full.
    struct Admission {
        std::optional<VerifierPlace> place;
        unsigned status = 0;
        int retryAfterSeconds = 0;
    };

    /// `places` records may wait for or be in their re-play, in all.
    VerifierShares(std::size_t places, VerifierShareLimits perAddress)
        : places(places), perAddress(perAddress) {}

    /// A place for a record from `address` whose re-play steps `ticks` frame ticks, which are
    /// taken from the address's bank.
    Admission admit(const std::string& address, std::int64_t ticks, Clock::time_point now);

private:
    friend class VerifierPlace;

    struct Share {
        std::size_t places = 0;
        double bankedTicks = 0;
        Clock::time_point filled;
    };

    void giveBack(const std::string& address);
    /// Fills `share`'s bank up to `now`.
    void fill(Share& share, Clock::time_point now) const;
    /// Forgets the addresses with nothing in flight and a full bank: the table stays small.
    void forgetIdle(Clock::time_point now);

    const std::size_t places;
    const VerifierShareLimits perAddress;
    std::mutex lock;
    std::size_t placesTaken = 0;
    std::unordered_map<std::string, Share> shares;
};

} // namespace vintor::server
