#include "replay_exchange.h"

#include "failure_reasons.h"
#include "name_encoding.h"
#include "protocol/score_protocol.h"
#include "score_client.h"
#include "score_server_address.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace vintor {

namespace {

namespace http = boost::beast::http;
using End = ExchangeOutcome::End;

/// A game record, as the notice names it.
const char* const recordWord = QT_TRANSLATE_NOOP("vintor::ReplayExchange", "запись игры");

/// Tries of one hand-in, the first among them.
constexpr int mostHandIns = 4;
/// A hand-in is not sent again past this after its first try: the player has moved on.
constexpr std::chrono::minutes handInTime{2};
/// The longest wait honoured from a server's Retry-After.
constexpr int longestRetryAfterSeconds = 30;
/// Digits of a Retry-After read; a longer one is no wait the game honours.
constexpr qsizetype retryAfterDigits = 5;

/// How a hand-in went: nothing wrong, or why not and, when the server asked for it, in how
/// many seconds to send it again.
struct HandInAnswer {
    QString failure;
    std::optional<int> retryAfterSeconds;
};

/// A record as it arrived and whose game it is, or why it did not come.
struct FetchedRecord {
    std::vector<std::uint8_t> record;
    QString playerName;
    QString failure;
};

/// The value of the reply's first header field called `name`; empty when it has none.
QByteArray field(const ExchangeOutcome& outcome, std::string_view name) {
    const QByteArray wanted(name.data(), static_cast<qsizetype>(name.size()));
    for (const auto& [fieldName, value] : outcome.fields) {
        if (wanted.compare(QByteArray::fromStdString(fieldName), Qt::CaseInsensitive) == 0) {
            return QByteArray::fromStdString(value);
        }
    }
    return {};
}

/// Whether the reply's Content-Type names a game record, whatever parameters follow it.
bool isRecordType(const ExchangeOutcome& outcome) {
    const std::string_view recordType = score_protocol::replayContentType;
    return field(outcome, "Content-Type")
               .split(';')
               .front()
               .trimmed()
               .compare(QByteArray(recordType.data(), static_cast<qsizetype>(recordType.size())),
                        Qt::CaseInsensitive) == 0;
}

/// The status code of a reply's status line "HTTP/1.1 503 Service Unavailable"; 0 for none.
int statusOf(const ExchangeOutcome& outcome) {
    return QString::fromStdString(outcome.statusLine)
        .simplified()
        .section(QLatin1Char(' '), 1, 1)
        .toInt();
}

/// Why the exchange brought no record, in the words of the table's notice.
QString failureReason(const ExchangeOutcome& outcome, const ExchangeLimits& limits) {
    switch (outcome.end) {
    case End::success:
        return ReplayExchange::tr("сервер прислал не запись игры");
    case End::failureReply:
    case End::failureBodyTimedOut:
        // "HTTP/1.1 404 Not Found": the code and the phrase after the version.
        return failure_reasons::httpStatus(
            statusOf(outcome),
            QString::fromStdString(outcome.statusLine).simplified().section(QLatin1Char(' '), 2));
    case End::closedBeforeStatus:
        return failure_reasons::closed();
    case End::replyTimedOut:
        return failure_reasons::tooSlow(limits.whole);
    case End::notHttp:
        return ReplayExchange::tr("сервер ответил не по HTTP");
    case End::bodyTooLarge:
        return failure_reasons::tooLarge(ReplayExchange::tr(recordWord),
                                         score_protocol::largestReplay);
    case End::socketFailure:
        if (outcome.socketError == ECONNREFUSED) {
            return failure_reasons::refused();
        }
        if (outcome.socketError == ETIMEDOUT) {
            return failure_reasons::tooSlow(limits.connect);
        }
        return failure_reasons::networkError(outcome.socketError);
    }
    return {};
}

/// What became of a hand-in, and the wait a 503 or 429 asks for in delta-seconds; run on the
/// transport's thread.
HandInAnswer readHandIn(const ExchangeOutcome& outcome) {
    if (outcome.end == End::success) {
        return {};
    }
    HandInAnswer answer{
        exchangeFailureText(outcome).replace(QLatin1Char('\n'), QStringLiteral(": ")),
        std::nullopt};
    const int status = statusOf(outcome);
    const QByteArray wait = field(outcome, "Retry-After").trimmed();
    bool digits = !wait.isEmpty() && wait.size() <= retryAfterDigits;
    for (const char c : wait) {
        digits = digits && c >= '0' && c <= '9';
    }
    if (outcome.end == End::failureReply && (status == 503 || status == 429) && digits) {
        answer.retryAfterSeconds = std::min(wait.toInt(), longestRetryAfterSeconds);
    }
    return answer;
}

/// The record in `outcome`, or why there is none; run on the transport's thread.
FetchedRecord readRecord(ExchangeOutcome outcome, const ExchangeLimits& limits) {
    if (outcome.end != End::success || !isRecordType(outcome)) {
        return {{}, {}, failureReason(outcome, limits)};
    }
    return {std::vector<std::uint8_t>(outcome.body.begin(), outcome.body.end()),
            playerNameFromField(field(outcome, score_protocol::replayPlayerField)), QString()};
}

} // namespace

bool isRecordOn(const QUrl& target, const QUrl& origin) {
    const QString records = QString::fromUtf8(score_protocol::replayPath) + QLatin1Char('/');
    return sameServer(target, origin) && target.path().startsWith(records) &&
           target.path().size() > records.size();
}

ReplayExchange::ReplayExchange(ScoreClient& client, QObject* parent)
    : QObject(parent), client(client), handInRetry(this) {
    handInRetry.setSingleShot(true);
    // Rings on this object's thread: the window's, which only starts the exchange again.
    connect(&handInRetry, &QTimer::timeout, this, &ReplayExchange::sendHandIn);
}

void ReplayExchange::handIn(const ScoreServerAddress& server,
                            const std::vector<std::uint8_t>& record) {
    HttpRequest request =
        client.request(http::verb::post, server, std::string(score_protocol::replayPath));
    request.set(http::field::content_type, std::string(score_protocol::replayContentType));
    request.body().assign(record.begin(), record.end());
    request.prepare_payload();
    handInRetry.stop();
    ++handInCount;
    handing = HandIn{server, std::move(request), 0, QDeadlineTimer(handInTime)};
    sendHandIn();
}

void ReplayExchange::sendHandIn() {
    ++handing->sent;
    client.exchange(handing->server, handing->request, std::nullopt, *this, readHandIn,
                    [this, asked = handInCount](const HandInAnswer& answer,
                                                const QList<QNetworkCookie>& /*set*/) {
                        if (asked != handInCount) {
                            return;
                        }
                        if (answer.failure.isEmpty()) {
                            handing.reset();
                            emit handedIn();
                        } else if (!answer.retryAfterSeconds ||
                                   !retryHandIn(*answer.retryAfterSeconds)) {
                            handing.reset();
                            emit handInFailed(answer.failure);
                        }
                    });
}

bool ReplayExchange::retryHandIn(int seconds) {
    const std::chrono::milliseconds wait = std::chrono::seconds(seconds);
    if (handing->sent >= mostHandIns || wait.count() > handing->givenUpAt.remainingTime()) {
        return false;
    }
    handInRetry.start(wait);
    return true;
}

void ReplayExchange::fetch(const ScoreServerAddress& server, const QUrl& link) {
    const std::uint64_t asked = ++fetchCount;
    if (!isRecordOn(link, QUrl(QString::fromStdString(server.base())))) {
        emit fetchFailed(tr("ссылка ведёт не на сервер рекордов"));
        return;
    }
    HttpRequest request = client.request(http::verb::get, server,
                                         link.toString(QUrl::FullyEncoded | QUrl::RemoveScheme |
                                                       QUrl::RemoveAuthority | QUrl::RemoveFragment)
                                             .toStdString());
    request.set(http::field::accept, std::string(score_protocol::replayContentType));
    const ExchangeLimits limits = client.exchangeLimits();
    client.exchange(
        server, std::move(request), score_protocol::largestReplay, *this,
        [limits](ExchangeOutcome outcome) { return readRecord(std::move(outcome), limits); },
        [this, asked](const FetchedRecord& arrived, const QList<QNetworkCookie>& /*set*/) {
            if (asked != fetchCount) {
                return;
            }
            if (arrived.failure.isEmpty()) {
                emit fetched(arrived.record, arrived.playerName);
            } else {
                emit fetchFailed(arrived.failure);
            }
        });
}

} // namespace vintor
