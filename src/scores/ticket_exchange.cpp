/*
 * Asks the score server for a ticket with a bodiless POST and turns the outcome into one of two
 * signals. fetch() hands the client two callbacks: readTicket() judges the reply, and the lambda
 * after it passes on the resulting ticket or failure text. absenceSaid links the calls, so that
 * repeated failures warn once until a ticket arrives.
 */
#include "ticket_exchange.h"

#include "protocol/score_protocol.h"
#include "score_client.h"
#include "scores_log.h"

#include <optional>
#include <string>
#include <utility>

namespace vintor {

namespace {

namespace http = boost::beast::http;
using End = ExchangeOutcome::End;

/// A ticket, or why the reply is none; read on the transport's thread.
struct ArrivedTicket {
    std::optional<GameTicket> ticket;
    QString failure;
};

ArrivedTicket readTicket(ExchangeOutcome outcome) {
    if (outcome.end != End::success) {
        // The warning and notIssued() both take a single line, so each line break becomes a colon
        // and a blank.
        return {std::nullopt,
                exchangeFailureText(outcome).replace(QLatin1Char('\n'), QStringLiteral(": "))};
    }
    const std::optional<std::uint64_t> seed = score_protocol::ticketSeed(outcome.body);
    if (!seed) {
        return {std::nullopt, QStringLiteral("the reply is not a ticket")};
    }
    // The seed is a value of its own by now, so moving the body out as the token leaves it intact.
    return {GameTicket{*seed, std::move(outcome.body)}, QString()};
}

} // namespace

TicketExchange::TicketExchange(ScoreClient& client, QObject* parent)
    : QObject(parent), client(client) {}

void TicketExchange::fetch(const ScoreServerAddress& server) {
    HttpRequest request =
        client.request(http::verb::post, server, std::string(score_protocol::ticketPath));
    request.content_length(0);
    client.exchange(server, std::move(request), client.exchangeLimits(), largestTicketReply, *this,
                    readTicket,
                    [this](const ArrivedTicket& arrived, const QList<QNetworkCookie>& /*set*/) {
                        if (!arrived.ticket) {
                            noTicket(arrived.failure);
                            return;
                        }
                        // Cleared once a ticket comes, so that the next failure is logged again.
                        absenceSaid = false;
                        emit issued(*arrived.ticket);
                        // The ticket's id names it; the token itself, which proves it, stays
                        // out of the log.
                        qCDebug(scoresLog, "a game ticket came for the next game: %016llx",
                                static_cast<unsigned long long>(
                                    score_protocol::readTicket(arrived.ticket->token)->id));
                    });
}

void TicketExchange::noTicket(const QString& reason) {
    // The exchange sets the flag and yields its former value: the first call warns, later ones
    // only emit the signal.
    if (!std::exchange(absenceSaid, true)) {
        qCWarning(scoresLog,
                  "no game ticket from the score server (%s): games start from seeds of their "
                  "own, and their results are not verified",
                  qUtf8Printable(reason));
    }
    emit notIssued(reason);
}

} // namespace vintor
