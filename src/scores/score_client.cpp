#include "score_client.h"

#include "failure_reasons.h"
#include "protocol/score_protocol.h"
#include "scores_log.h"

#include <QByteArray>
#include <QNetworkCookie>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace vintor {

namespace {

namespace http = boost::beast::http;
using End = ExchangeOutcome::End;

/// "host" or "host:port" as the Host line names the server: its base address without the scheme.
std::string hostField(const ScoreServerAddress& server) {
    constexpr std::string_view schemeEnd = "://";
    const std::string base = server.base();
    return base.substr(base.find(schemeEnd) + schemeEnd.size());
}

/// A request with exactly these lines in this order, and a Cookie line only when `cookieLine` has
/// cookies; Beast writes nothing else.
HttpRequest gameRequest(http::verb method, const ScoreServerAddress& server,
                        const std::string& target, const std::string& cookieLine) {
    HttpRequest request(method, target, 11);
    request.set(http::field::host, hostField(server));
    request.set(http::field::accept, "text/html, */*");
    request.set(http::field::user_agent, "Mozilla/3.0 (compatible; Indy Library)");
    if (!cookieLine.empty()) {
        request.set(http::field::cookie, cookieLine);
    }
    return request;
}

/// A line from the server as the player can read it: UTF-8 when it is valid UTF-8, else
/// Windows-1251, the code page of Russian servers of old; control bytes read as spaces.
QString readable(const std::string& line) {
    const QByteArray bytes = QByteArray::fromStdString(line);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QStringDecoder("windows-1251").decode(bytes);
    }
    for (QChar& character : text) {
        if (character.category() == QChar::Other_Control) {
            character = QLatin1Char(' ');
        }
    }
    return text;
}

/// "a=1; b=2" for the unexpired cookies whose domain and path fit `url`; empty when none.
std::string cookieLine(const BoundedCookieJar& cookies, const QUrl& url) {
    QList<QByteArray> pairs;
    for (const QNetworkCookie& cookie : cookies.cookiesForUrl(url)) {
        pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    return pairs.join("; ").toStdString();
}

} // namespace

QString exchangeFailureText(const ExchangeOutcome& outcome) {
    switch (outcome.end) {
    case End::success:
    case End::failureReply:
        return failure_reasons::shortened(readable(outcome.statusLine));
    case End::replyTimedOut:
        return QStringLiteral("Read Timeout");
    case End::closedBeforeStatus:
        return QStringLiteral("Connection Closed Gracefully.");
    case End::notHttp:
        // The parser's own words are English and go to the log; the player reads the game's.
        return outcome.statusLine.empty()
                   ? failure_reasons::notHttp()
                   : failure_reasons::shortened(readable(outcome.statusLine)) + "\n" +
                         failure_reasons::notHttp();
    case End::bodyTooLarge:
        return QStringLiteral("Response Too Large");
    case End::certificateRefused:
        return failure_reasons::certificateRefused(outcome.certificateProblem);
    case End::socketFailure:
        return QStringLiteral("Socket Error # %1\n%2")
            .arg(outcome.socketError)
            .arg(QString::fromStdString(outcome.socketErrorText));
    }
    return {};
}

QByteArray replyField(const ExchangeOutcome& outcome, std::string_view name) {
    const QByteArray wanted(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [fieldName, value] : outcome.fields) {
        if (wanted.compare(QByteArray::fromStdString(fieldName), Qt::CaseInsensitive) == 0) {
            return QByteArray::fromStdString(value);
        }
    }
    return {};
}

ScoreClient::ScoreClient(ExchangeLimits limits, QObject* parent)
    : QObject(parent), limits(limits) {}

void ScoreClient::get(const ScoreServerAddress& server, const std::string& target,
                      const std::string& ticket) {
    HttpRequest result = request(http::verb::get, server, target);
    if (!ticket.empty()) {
        // Last, after the lines every server of old reads: they pass over a line they do not know.
        result.set(std::string(score_protocol::ticketField), ticket);
    }
    exchange(
        server, std::move(result), limits, std::nullopt, *this,
        [](ExchangeOutcome outcome) { return outcome; },
        [this](const ExchangeOutcome& outcome, const QList<QNetworkCookie>& set) {
            resultAnswered(outcome, set);
        });
}

HttpRequest ScoreClient::request(http::verb method, const ScoreServerAddress& server,
                                 const std::string& target) const {
    return gameRequest(method, server, target, cookieLine(cookies, addressOf(server, target)));
}

QUrl ScoreClient::addressOf(const ScoreServerAddress& server, const std::string& target) {
    return QUrl(QString::fromStdString(server.base() + target), QUrl::TolerantMode);
}

QList<QNetworkCookie> ScoreClient::keepCookies(const QUrl& url,
                                               const std::vector<std::string>& lines) {
    // The jar normalizes each cookie against `url`, so one naming no domain belongs to the host
    // asked.
    QList<QNetworkCookie> received;
    for (const std::string& line : lines) {
        received += QNetworkCookie::parseCookies(QByteArray::fromStdString(line));
    }
    cookies.setCookiesFromUrl(received, url);
    return received;
}

void ScoreClient::resultAnswered(const ExchangeOutcome& outcome, const QList<QNetworkCookie>& set) {
    if (outcome.end != End::success) {
        if (outcome.end == End::notHttp) {
            qCWarning(scoresLog, "the score server's reply is not HTTP: %s",
                      outcome.parseError.c_str());
        }
        emit failed(exchangeFailureText(outcome));
        return;
    }
    const QByteArray resultCookie =
        QByteArray::fromStdString(std::string(score_protocol::resultCookie));
    emit succeeded(std::ranges::any_of(
        set, [&](const QNetworkCookie& cookie) { return cookie.name() == resultCookie; }));
}

} // namespace vintor
