#pragma once

#include "http_transport.h"
#include "score_server_address.h"

#include <QList>
#include <QMetaObject>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <boost/beast/http/verb.hpp>
#include <string>
#include <utility>
#include <vector>

class QNetworkCookieJar;

namespace vintor {

/// The error box's text for an exchange that did not succeed: a status line, "Read Timeout",
/// "Socket Error # <n>" and a description on the next line, or "Connection Closed Gracefully.".
QString exchangeFailureText(const ExchangeOutcome& outcome);

/// The HTTP client that talks to score servers: it writes the request lines, sends a result and
/// turns how its exchange ended into the text the error box shows, and keeps the cookies servers
/// set, in memory for the run.
///
/// Exchanges go out through Beast, not through Qt's network access manager like the page: the
/// server must receive exactly the request line, Host, Accept, User-Agent, (once cookies
/// apply) Cookie and (with a result's ticket) Vintor-Ticket, in that order and nothing else, and
/// the reply must be judged by its status line even when the rest of it is broken. The access
/// manager adds headers of its own and refuses such replies. Both share one cookie jar, so the page
/// sees what a send was told.
class ScoreClient : public QObject {
    Q_OBJECT
public:
    /// `cookies` is shared with the page view and must outlive the client.
    explicit ScoreClient(QNetworkCookieJar& cookies, ExchangeLimits limits = {},
                         QObject* parent = nullptr);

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

    /// Sends `request` to `server` within this client's limits, reading a success reply's body up
    /// to `body`, and returns at once. `read` makes the outcome
    /// into what `answered` takes, on the transport's thread, so that nothing a server sent is
    /// read on this object's; `answered` follows on this object's thread once the cookies the
    /// reply set are kept, with those cookies, unless `receiver` is gone by then.
    template <class Read, class Answered>
    void exchange(const ScoreServerAddress& server, HttpRequest request, BodyLimit body,
                  QObject& receiver, Read read, Answered answered);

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

    QNetworkCookieJar& cookies;
    ExchangeLimits limits;
    HttpTransport transport;
};

template <class Read, class Answered>
void ScoreClient::exchange(const ScoreServerAddress& server, HttpRequest request, BodyLimit body,
                           QObject& receiver, Read read, Answered answered) {
    const QUrl url = addressOf(server, std::string(request.target()));
    transport.exchange(server.host, server.port, std::move(request), limits, body,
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
