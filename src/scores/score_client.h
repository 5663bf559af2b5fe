#pragma once

#include "http_transport.h"
#include "score_server_address.h"

#include <QObject>
#include <QString>
#include <string>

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

signals:
    /// A 2xx reply arrived; its body is not waited for.
    void succeeded();
    /// Anything else, redirects included; `text` is what the error box shows (a status line,
    /// "Read Timeout", "Socket Error # <n>" and a description on the next line, or
    /// "Connection Closed Gracefully.").
    void failed(const QString& text);

private:
    void finish(const QUrl& url, const ExchangeOutcome& outcome);

    QNetworkCookieJar& cookies;
    ExchangeLimits limits;
    HttpTransport transport;
};

} // namespace vintor
