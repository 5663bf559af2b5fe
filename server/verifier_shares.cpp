#include "verifier_shares.h"

#include "http_status.h"
#include "reply.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vintor::server {

namespace {

/// One place in this many is kept for addresses that have nothing with the verifiers.
constexpr std::size_t placesKeptPerNewcomer = 4;
/// Idle addresses are forgotten once this many are known.
constexpr std::size_t addressesKept = 4096;
/// A bank is not waited on longer than this: past it, the record is better sent again later.
constexpr double longestWaitSeconds = 120;

} // namespace

VerifierPlace::VerifierPlace(std::shared_ptr<VerifierShares> shares, std::string address)
    : shares(std::move(shares)), address(std::move(address)) {}

VerifierPlace& VerifierPlace::operator=(VerifierPlace&& other) noexcept {
    if (this != &other) {
        giveBack();
        shares = std::move(other.shares);
        address = std::move(other.address);
    }
    return *this;
}

void VerifierPlace::giveBack() {
    if (shares) {
        shares->giveBack(address);
        shares.reset();
    }
}

void VerifierShares::fill(Share& share, Clock::time_point now) const {
    const double minutes =
        std::chrono::duration<double, std::ratio<60>>(now - share.filled).count();
    share.bankedTicks = std::min(static_cast<double>(perAddress.mostBankedTicks),
                                 share.bankedTicks + minutes * perAddress.ticksPerMinute);
    share.filled = now;
}

VerifierShares::Admission VerifierShares::admit(const std::string& address, std::int64_t ticks,
                                                Clock::time_point now) {
    using namespace http_status;
    const std::lock_guard guard(lock);
    if (shares.size() >= addressesKept) {
        forgetIdle(now);
    }
    Share& share =
        shares.try_emplace(address, Share{0, static_cast<double>(perAddress.mostBankedTicks), now})
            .first->second;
    fill(share, now);
    const std::size_t kept = share.places == 0 ? 0 : places / placesKeptPerNewcomer;
    if (placesTaken + kept >= places) {
        return {std::nullopt, unavailable, retryAfterSeconds};
    }
    if (share.places >= perAddress.places) {
        return {std::nullopt, tooManyRequests, retryAfterSeconds};
    }
    // A record longer than the bank can ever hold waits for a full one.
    const auto needed = static_cast<double>(std::min(ticks, perAddress.mostBankedTicks));
    if (needed > share.bankedTicks) {
        const double seconds = (needed - share.bankedTicks) * 60 / perAddress.ticksPerMinute;
        return {std::nullopt, tooManyRequests,
                static_cast<int>(std::ceil(std::min(seconds, longestWaitSeconds)))};
    }
    share.bankedTicks -= needed;
    ++share.places;
    ++placesTaken;
    return {VerifierPlace(shared_from_this(), address), ok, 0};
}

void VerifierShares::giveBack(const std::string& address) {
    const std::lock_guard guard(lock);
    --placesTaken;
    --shares.at(address).places;
}

void VerifierShares::forgetIdle(Clock::time_point now) {
    for (auto& [address, share] : shares) {
        fill(share, now);
    }
    std::erase_if(shares, [&](const auto& entry) {
        return entry.second.places == 0 &&
               entry.second.bankedTicks >= static_cast<double>(perAddress.mostBankedTicks);
    });
}

} // namespace vintor::server
