#pragma once

#include "http_transport.h"
#include "score_server_address.h"

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QNetworkCookie;
class QNetworkCookieJar;
class QUrl;

namespace vintor {

/// The HTTP client that sends results: it writes the request lines, turns how an exchange ended
/// into the text the error box shows, and keeps the cookies servers set, in memory for the run.
///
/// The result goes out through Beast, not through Qt's network access manager like the page:
/// the server must receive exactly the request line, Host, Accept, User-Agent and (once cookies
/// apply) Cookie, in that order and nothing else, and the reply must be judged by its status line
/// even when the rest of it is broken. The access manager adds headers of its own and refuses
/// such replies. Both share one cookie jar, so the page sees what a send was told.
class ScoreClient : public QObject {
    Q_OBJECT
public:
    /// `cookies` is shared with the page view and must outlive the client.
    explicit ScoreClient(QNetworkCookieJar& cookies, ExchangeLimits limits = {},
                         QObject* parent = nullptr);

    /// Starts the GET of `target` (path and query) from `server` and returns at once; exactly
    /// one of succeeded() or failed() follows on this object's thread.
    void get(const ScoreServerAddress& server, const std::string& target);
    /// Starts the POST of a game's record to `server`'s record address, with the cookies that
    /// apply there, and returns at once; exactly one of recordHandedIn() or recordLost() follows
    /// on this object's thread.
    void postRecord(const ScoreServerAddress& server, const std::vector<std::uint8_t>& record);

signals:
    /// A 2xx reply arrived; its body is not waited for. `resultNamed` says whether the reply
    /// set the cookie that names the stored result.
    void succeeded(bool resultNamed);
    /// Anything else, redirects included; `text` is what the error box shows (a status line,
    /// "Read Timeout", "Socket Error # <n>" and a description on the next line, or
    /// "Connection Closed Gracefully.").
    void failed(const QString& text);
    /// The server answered a record with 2xx: it has the record, whatever it made of it.
    void recordHandedIn();
    /// A record did not get through; `text` says why, on one line.
    void recordLost(const QString& text);

private:
    using Finished = void (ScoreClient::*)(const ExchangeOutcome& outcome,
                                           const QList<QNetworkCookie>& set);

    /// Sends `request` to `server` and hands its outcome, with the cookies the reply set and the
    /// jar has kept, to `finished` on this object's thread.
    void exchange(const ScoreServerAddress& server, HttpRequest request, const QUrl& url,
                  Finished finished);
    /// Stores the cookies the reply to `url` set, and returns them.
    QList<QNetworkCookie> keepCookies(const QUrl& url, const ExchangeOutcome& outcome);
    void resultAnswered(const ExchangeOutcome& outcome, const QList<QNetworkCookie>& set);
    void recordAnswered(const ExchangeOutcome& outcome, const QList<QNetworkCookie>& set);

    QNetworkCookieJar& cookies;
    ExchangeLimits limits;
    HttpTransport transport;
};

} // namespace vintor
