/*
 * Counts request body bytes in one total and one sum per address, both changed under the same
 * lock. A successful take adds to both and returns a lease, whose destruction or overwriting
 * subtracts the same amount once. An address stays in the map only while it holds bytes.
 */
#include "body_budget.h"

#include <utility>

namespace vintor::server {

namespace {

/// One byte in this many is kept for addresses that hold none: a few addresses flooding the
/// server with bodies leave every other room for its own.
constexpr std::size_t bytesKeptPerNewcomer = 4;

} // namespace

BodyLease::BodyLease(std::shared_ptr<BodyBudget> budget, std::string address, std::size_t bytes)
    : budget(std::move(budget)), address(std::move(address)), bytes(bytes) {}

BodyLease::BodyLease(BodyLease&& other) noexcept
    : budget(std::move(other.budget)), address(std::move(other.address)),
      bytes(std::exchange(other.bytes, 0)) {}

BodyLease& BodyLease::operator=(BodyLease&& other) noexcept {
    if (this != &other) {
        // The old share goes back first, as the next lines overwrite the address and size it is
        // returned under.
        giveBack();
        budget = std::move(other.budget);
        address = std::move(other.address);
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

void BodyLease::giveBack() {
    if (budget) {
        budget->give(address, bytes);
        // An empty pointer marks the share as returned, so a second call does nothing.
        budget.reset();
    }
}

std::size_t BodyBudget::held() const {
    const std::lock_guard guard(lock);
    return used;
}

std::optional<BodyLease> BodyBudget::take(const std::string& address, std::size_t bytes) {
    if (bytes == 0) {
        return BodyLease();
    }
    {
        const std::lock_guard guard(lock);
        std::size_t& fromAddress = usedByAddress[address];
        // With a limit of 100, an address holding nothing may fill the total to 100, one already
        // holding bytes only to 75.
        const std::size_t open = fromAddress == 0 ? limit : limit - limit / bytesKeptPerNewcomer;
        if (used + bytes > open || fromAddress + bytes > addressLimit) {
            // The lookup above inserted a zero entry; without this, refused addresses would pile
            // up in the map.
            if (fromAddress == 0) {
                usedByAddress.erase(address);
            }
            return std::nullopt;
        }
        used += bytes;
        fromAddress += bytes;
    }
    return BodyLease(shared_from_this(), address, bytes);
}

void BodyBudget::give(const std::string& address, std::size_t bytes) {
    const std::lock_guard guard(lock);
    used -= bytes;
    const auto found = usedByAddress.find(address);
    found->second -= bytes;
    if (found->second == 0) {
        usedByAddress.erase(found);
    }
}

} // namespace vintor::server
