#pragma once

#include "http_transport.h"
#include "score_server_address.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

class QUrl;

namespace vintor {

class ScoreClient;

/// Whether `target` names a game record at the record address of the server of `origin`: the
/// same scheme, host and port, and a record's name after the record path.
bool isRecordOn(const QUrl& target, const QUrl& origin);

/// The game records on the score server: a finished game's record handed in after its result,
/// and a verified result's record fetched when the player picks it on the table. Both go over
/// the score client's Beast transport with its request lines and cookies, within its time limits
/// and, for a fetched record, the largest record a server may send. What a server sent is read
/// off this object's thread; the outcome comes back by queued signal.
class ReplayExchange : public QObject {
    Q_OBJECT
public:
    /// Exchanges through `client`, which must outlive this object.
    explicit ReplayExchange(ScoreClient& client, QObject* parent = nullptr);

    /// Starts the POST of a game's record to `server`'s record address, with the cookies that
    /// apply there, and returns at once; exactly one of handedIn() or handInFailed() follows.
    /// A server that answers 503 or 429 with Retry-After gets the same request again when it
    /// says, a few times within two minutes. A new hand-in gives up one still waiting.
    void handIn(const ScoreServerAddress& server, const std::vector<std::uint8_t>& record);
    /// Starts the GET of the record that `link` names on `server`'s record address and returns
    /// at once; fetched() or fetchFailed() follows, unless a later fetch has begun meanwhile.
    void fetch(const ScoreServerAddress& server, const QUrl& link);

signals:
    /// The server answered a record with 2xx: it has the record, whatever it made of it.
    void handedIn();
    /// A record did not get through; `text` says why, on one line.
    void handInFailed(const QString& text);
    /// The record fetch() asked for has arrived, with the name of whose game it is (empty when
    /// the server names nobody).
    void fetched(std::vector<std::uint8_t> record, const QString& playerName);
    /// The record fetch() asked for did not come; `reason` says why, for the player.
    void fetchFailed(const QString& reason);

private:
    /// A hand-in under way: the request as it first went, cookie and all, and how often and
    /// until when it may go again.
    struct HandIn {
        ScoreServerAddress server;
        HttpRequest request;
        int sent = 0;
        QDeadlineTimer givenUpAt;
    };

    void sendHandIn();
    /// Sends the hand-in again in `seconds` when its tries and its time allow; whether it will.
    bool retryHandIn(int seconds);

    ScoreClient& client;
    std::optional<HandIn> handing;
    /// Counts hand-ins, so that the answer to one given up for a later one is not heard.
    std::uint64_t handInCount = 0;
    QTimer handInRetry;
    /// Counts fetches, so that a record asked for before the latest one is not handed on.
    std::uint64_t fetchCount = 0;
};

} // namespace vintor
