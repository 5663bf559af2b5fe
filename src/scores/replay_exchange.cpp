#include "replay_exchange.h"

#include "failure_reasons.h"
#include "name_encoding.h"
#include "protocol/score_protocol.h"
#include "score_client.h"
#include "score_server_address.h"

#include <QByteArray>
#include <QUrl>
#include <string>
#include <string_view>
#include <utility>

namespace vintor {

namespace {

namespace http = boost::beast::http;
using End = ExchangeOutcome::End;

/// A game record, as the notice names it.
const char* const recordWord = QT_TRANSLATE_NOOP("vintor::ReplayExchange", "запись игры");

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
    : QObject(parent), client(client) {}

void ReplayExchange::handIn(const ScoreServerAddress& server,
                            const std::vector<std::uint8_t>& record) {
    HttpRequest request =
        client.request(http::verb::post, server, std::string(score_protocol::replayPath));
    request.set(http::field::content_type, std::string(score_protocol::replayContentType));
    request.body().assign(record.begin(), record.end());
    request.prepare_payload();
    client.exchange(
        server, std::move(request), client.exchangeLimits(), std::nullopt, *this,
        [](const ExchangeOutcome& outcome) {
            return outcome.end == End::success ? QString()
                                               : exchangeFailureText(outcome).replace(
                                                     QLatin1Char('\n'), QStringLiteral(": "));
        },
        [this](const QString& failure, const QList<QNetworkCookie>& /*set*/) {
            if (failure.isEmpty()) {
                emit handedIn();
            } else {
                emit handInFailed(failure);
            }
        });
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
