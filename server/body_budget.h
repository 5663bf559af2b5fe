#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vintor::server {

class BodyBudget;

/// A share of the body budget, held as long as the body it was taken for is kept: while it is
/// read, and while the service keeps it for its answer (a record until its verdict is stored).
/// Given back when it goes.
class BodyLease {
public:
    BodyLease() = default;
    BodyLease(std::shared_ptr<BodyBudget> budget, std::string address, std::size_t bytes);
    ~BodyLease() { giveBack(); }
    BodyLease(BodyLease&& other) noexcept;
    BodyLease& operator=(BodyLease&& other) noexcept;
    BodyLease(const BodyLease&) = delete;
    BodyLease& operator=(const BodyLease&) = delete;

private:
    void giveBack();

    std::shared_ptr<BodyBudget> budget;
    std::string address;
    std::size_t bytes = 0;
};

/// The bytes of request bodies the server holds, in all and by client address: a body that
/// would take either past its limit is refused at its header, so that many connections each
/// sending the largest record cannot exhaust the server's memory, nor one address take every
/// place from the others. A quarter of the whole is kept for addresses that hold nothing, so
/// that a few addresses together cannot take every place either.
class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
public:
    BodyBudget(std::size_t limit, std::size_t addressLimit)
        : limit(limit), addressLimit(addressLimit) {}

    /// A lease of `bytes` for a body from `address`; nothing when they do not fit.
    std::optional<BodyLease> take(const std::string& address, std::size_t bytes);

    /// The bytes leased now, in all.
    std::size_t held() const;

private:
    friend class BodyLease;
    void give(const std::string& address, std::size_t bytes);

    const std::size_t limit;
    const std::size_t addressLimit;
    mutable std::mutex lock;
    std::size_t used = 0;
    std::unordered_map<std::string, std::size_t> usedByAddress;
};

} // namespace vintor::server
