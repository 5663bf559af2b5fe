#pragma once

#include "bounded_cookie_jar.h"
#include "http_transport.h"
#include "score_server_address.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <boost/beast/http/verb.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintor {

/// The error box's text for an exchange that did not succeed: a status line, "Read Timeout",
/// "Socket Error # <n>" and a description on the next line, "Connection Closed Gracefully.", or
/// that the reply is no HTTP or why the server's certificate was not accepted, in the game's
/// language.
QString exchangeFailureText(const ExchangeOutcome& outcome);

/// The value of the reply's first header field called `name`, whatever its case; empty when it
/// has none.
QByteArray replyField(const ExchangeOutcome& outcome, std::string_view name);

/// The HTTP client that talks to score servers: it writes the request lines, sends a result and
/// turns how its exchange ended into the text the error box shows, and keeps the cookies servers
/// set, in memory for the run, in one bounded jar.
///
/// Every exchange of the game goes out through its one Beast transport: the send, tickets,
/// records and the table's pages. The server must receive exactly the request line, Host,
/// Accept, User-Agent, (once cookies apply) Cookie and (with a result's ticket) Vintor-Ticket, in
/// that order, and a send's reply must be judged by its status line even when the rest of it is
/// broken; Qt's network access manager adds headers of its own and refuses such replies. One jar
/// for all of them lets the table see what a send was told, and a send what the table was told.
class ScoreClient : public QObject {
    Q_OBJECT
public:
    explicit ScoreClient(ExchangeLimits limits = {}, QObject* parent = nullptr);

    /// Starts the GET of `target` (path and query) from `server` and returns at once; exactly
    /// one of succeeded() or failed() follows on this object's thread. A result's game `ticket`
    /// goes in a line of its own after the others, so that the server binds it to the result;
    /// an empty one adds no line.
    void get(const ScoreServerAddress& server, const std::string& target,
             const std::string& ticket);

    /// The game's request for `target` on `server`: exactly its lines, in their order, with a
    /// Cookie line when cookies apply there.
    HttpRequest request(boost::beast::http::verb method, const ScoreServerAddress& server,
                        const std::string& target) const;
    /// How long an exchange of this client may take.
    const ExchangeLimits& exchangeLimits() const { return limits; }
    /// The cookies of every exchange; only those of its server are kept.
    BoundedCookieJar& cookieJar() { return cookies; }

    /// Sends `request` to `server` within `within`, reading a success reply's body up to `body`,
    /// and returns at once. `read` makes the outcome into what `answered` takes, on the
    /// transport's thread, so that nothing a server sent is read on this object's; `answered`
    /// follows on this object's thread once the cookies the reply set are kept, with those
    /// cookies, unless `receiver` is gone by then.
    template <class Read, class Answered>
    ExchangeToken exchange(const ScoreServerAddress& server, HttpRequest request,
                           const ExchangeLimits& within, BodyLimit body, QObject& receiver,
                           Read read, Answered answered);
    /// Ends the exchange `token` names, if it is still under way; nothing of it is answered then.
    /// One that has just ended may still be answered.
    void abandon(ExchangeToken token) { transport.abandon(std::move(token)); }

signals:
    /// A 2xx reply arrived; its body is not waited for. `resultNamed` says whether the reply
    /// set the cookie that names the stored result.
    void succeeded(bool resultNamed);
    /// Anything else, redirects included; `text` is what the error box shows.
    void failed(const QString& text);

private:
    /// Stores the cookies of `lines` that a reply to `url` set, and returns them.
    QList<QNetworkCookie> keepCookies(const QUrl& url, const std::vector<std::string>& lines);
    static QUrl addressOf(const ScoreServerAddress& server, const std::string& target);
    void resultAnswered(const ExchangeOutcome& outcome, const QList<QNetworkCookie>& set);

    BoundedCookieJar cookies;
    ExchangeLimits limits;
    HttpTransport transport;
};

template <class Read, class Answered>
ExchangeToken ScoreClient::exchange(const ScoreServerAddress& server, HttpRequest request,
                                    const ExchangeLimits& within, BodyLimit body, QObject& receiver,
                                    Read read, Answered answered) {
    const QUrl url = addressOf(server, std::string(request.target()));
    return transport.exchange(
        server.host, server.port, server.scheme, std::move(request), within, body,
        [this, url, receiver = QPointer<QObject>(&receiver), read = std::move(read),
         answered = std::move(answered)](ExchangeOutcome outcome) {
            std::vector<std::string> cookieLines = std::move(outcome.cookieLines);
            // Back to this object's thread; dropped if the client is gone.
            QMetaObject::invokeMethod(
                this,
                [this, url, receiver, answered, cookieLines = std::move(cookieLines),
                 result = read(std::move(outcome))] {
                    const QList<QNetworkCookie> set = keepCookies(url, cookieLines);
                    if (receiver) {
                        answered(result, set);
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace vintor
