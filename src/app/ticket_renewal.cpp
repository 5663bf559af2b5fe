#include "ticket_renewal.h"

#include <chrono>
#include <utility>

namespace vintor {

namespace {

/// A ticket held this long is replaced: the server takes a game's result up to an hour after
/// its ticket and the game's own length, and the player may still be typing their name.
constexpr std::chrono::minutes ticketRenewalAge{30};

} // namespace

TicketRenewal::TicketRenewal(QtPlatform& platform, ScoreBoard& scores)
    : platform(platform), scores(scores) {
    QObject::connect(&scores.ticketExchange(), &TicketExchange::issued, &renewal,
                     [this](GameTicket ticket) { hold(std::move(ticket)); });
    renewal.setSingleShot(true);
    renewal.setInterval(ticketRenewalAge);
    // Let go even when no new ticket comes: a game started from a ticket the server no longer
    // takes would only look verifiable.
    QObject::connect(&renewal, &QTimer::timeout, &renewal, [this] {
        if (this->platform.holdsTicket()) {
            this->platform.dropTicket();
            this->scores.fetchTicket();
        }
    });
}

void TicketRenewal::hold(GameTicket ticket) {
    platform.holdTicket(std::move(ticket));
    renewal.start();
}

} // namespace vintor
