#pragma once

#include "protocol/score_protocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// The key of the tickets' MACs: kept in the database, so that every server on it shares it.
using TicketSecret = std::array<std::uint8_t, 32>;

/// An id or a seed as a ticket writes it: 16 lower-case hex digits.
std::string ticketNumberHex(std::uint64_t number);

/// A fresh key from the system's random source.
TicketSecret newTicketSecret();

/// Game tickets: each names a random seed and the time it was issued, under a MAC that only a
/// server holding the secret can make. A record carries its ticket, which proves that its game
/// started from a seed this server chose, no sooner than the ticket was issued.
class GameTickets {
public:
    explicit GameTickets(const TicketSecret& secret) : secret(secret) {}

    /// A new ticket issued at `issuedMs` (ms since 1970), with a random id and seed.
    std::string issue(std::int64_t issuedMs) const;

    /// What `token` says when this server's secret signed it; nothing when it is malformed or
    /// forged.
    std::optional<score_protocol::TicketFields> check(std::string_view token) const;

private:
    /// The MAC of `signedPart`, in lower-case hex.
    std::string mac(std::string_view signedPart) const;

    const TicketSecret secret;
};

} // namespace vintor::server
