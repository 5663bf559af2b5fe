#include "replay_exchange.h"

#include "failure_reasons.h"
#include "name_encoding.h"
#include "protocol/score_protocol.h"
#include "score_client.h"
#include "score_server_address.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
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

/// Why the exchange brought no record, in the words of the table's notice.
QString failureReason(const ExchangeOutcome& outcome, const ExchangeLimits& limits) {
    if (outcome.end == End::success) {
        return ReplayExchange::tr("сервер прислал не запись игры");
    }
    return failure_reasons::ofExchange(outcome, limits, ReplayExchange::tr(recordWord),
                                       score_protocol::largestReplay);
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
    const QByteArray wait = replyField(outcome, "Retry-After").trimmed();
    bool digits = !wait.isEmpty() && wait.size() <= retryAfterDigits;
    for (const char c : wait) {
        digits = digits && c >= '0' && c <= '9';
    }
    if (outcome.end == End::failureReply && (outcome.status == 503 || outcome.status == 429) &&
        digits) {
        answer.retryAfterSeconds = std::min(wait.toInt(), longestRetryAfterSeconds);
    }
    return answer;
}

/// The record in `outcome`, or why there is none; run on the transport's thread.
FetchedRecord readRecord(ExchangeOutcome outcome, const ExchangeLimits& limits) {
    if (outcome.end != End::success ||
        !score_protocol::isReplayContentType(replyField(outcome, "Content-Type").toStdString())) {
        return {{}, {}, failureReason(outcome, limits)};
    }
    return {std::vector<std::uint8_t>(outcome.body.begin(), outcome.body.end()),
            playerNameFromField(replyField(outcome, score_protocol::replayPlayerField)), QString()};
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
    client.exchange(
        handing->server, handing->request, client.exchangeLimits(), std::nullopt, *this, readHandIn,
        [this, asked = handInCount](const HandInAnswer& answer,
                                    const QList<QNetworkCookie>& /*set*/) {
            if (asked != handInCount) {
                return;
            }
            if (answer.failure.isEmpty()) {
                handing.reset();
                emit handedIn();
            } else if (!answer.retryAfterSeconds || !retryHandIn(*answer.retryAfterSeconds)) {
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
    HttpRequest request = client.request(http::verb::get, server, requestTarget(link));
    request.set(http::field::accept, std::string(score_protocol::replayContentType));
    const ExchangeLimits limits = client.exchangeLimits();
    client.exchange(
        server, std::move(request), limits, score_protocol::largestReplay, *this,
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
