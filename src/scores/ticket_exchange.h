#pragma once

#include "game/platform.h"
#include "score_server_address.h"

#include <QObject>
#include <QString>
#include <cstddef>

namespace vintor {

class ScoreClient;

/// The score server's game tickets: each game that is to be verified starts from the seed of a
/// ticket the server issued. A ticket is asked for with a POST over the score client's Beast
/// transport, with its request lines and cookies and within its time limits; the reply is read
/// off this object's thread and must be 2xx with a token of the ticket's form, else there is no
/// ticket and the game plays on a seed of its own.
class TicketExchange : public QObject {
    Q_OBJECT
public:
    /// The most bytes of a reply's body read for a token, which takes little more than a hundred.
    static constexpr std::size_t largestTicketReply = 256;

    /// Exchanges through `client`, which must outlive this object.
    explicit TicketExchange(ScoreClient& client, QObject* parent = nullptr);

    /// Starts the POST for a ticket to `server` and returns at once; exactly one of issued() or
    /// notIssued() follows.
    void fetch(const ScoreServerAddress& server);
    /// No ticket can be had, for `reason`: said in the log once until a ticket comes again, so
    /// that a server away for the whole run costs one line, then notIssued() follows.
    void noTicket(const QString& reason);

signals:
    /// The server issued `ticket`, for the next game.
    void issued(GameTicket ticket);
    /// No ticket came; `reason` says why, on one line.
    void notIssued(const QString& reason);

private:
    ScoreClient& client;
    /// Whether the log already says that no ticket can be had.
    bool absenceSaid = false;
};

} // namespace vintor
