#include "score_page_view.h"

#include "failure_reasons.h"
#include "game_settings.h"
#include "language/game_language.h"
#include "page_cleaner.h"
#include "protocol/score_protocol.h"
#include "replay_exchange.h"
#include "score_client.h"
#include "score_server_address.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

namespace vintor {

namespace {

namespace http = boost::beast::http;
using End = ExchangeOutcome::End;

/// The look of our own pages: the playfield's orange, the game's face, black text.
const QString noticeStart =
    QStringLiteral("<html><body bgcolor=\"#ffa904\" style=\"font-family: Tahoma, 'DejaVu Sans', "
                   "sans-serif; font-size: 16px; font-weight: bold; color: #000000\">");
const QString noticeEnd = QStringLiteral("</body></html>");
/// Room above a notice, so that it sits in the upper middle of the view.
const QString noticeSpace = QStringLiteral("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>");
/// The bar of a notice over the page: the game's orange, edged in the notice's red.
const QString noticeBarStyle =
    QStringLiteral("QLabel { background: #ffa904; color: #000000; border: 2px solid #ff0000; "
                   "padding: 6px; font-family: Tahoma, 'DejaVu Sans', sans-serif; font-size: "
                   "16px; font-weight: bold; }");

/// A notice's heading: a paragraph, since the view sizes headings by their level alone and takes
/// no font size for them.
QString noticeHeading(const QString& text, QLatin1String colour) {
    return QStringLiteral("<p align=\"center\" style=\"font-size: 24px; color: %1\">%2</p>")
        .arg(colour, text);
}

QString loadingNotice() {
    return noticeStart + noticeSpace +
           noticeHeading(ScorePageView::tr("Загрузка…"), QLatin1String("#000000")) + noticeEnd;
}

QString unavailableNotice(const QString& reason, const QUrl& address) {
    const QString tried = address.isEmpty() ? QString()
                                            : ScorePageView::tr("<p align=\"center\">Адрес: %1</p>")
                                                  .arg(address.toString().toHtmlEscaped());
    const QString settingsFile = QString::fromStdString(gameSettingsFile()).toHtmlEscaped();
    return noticeStart + noticeSpace +
           noticeHeading(ScorePageView::tr("Таблица рекордов недоступна"),
                         QLatin1String("#ff0000")) +
           ScorePageView::tr("<p align=\"center\">%1</p>%2"
                             "<p align=\"center\" style=\"font-weight: normal\">Адрес сервера "
                             "рекордов задаёт переменная окружения VINTOR_SCORE_SERVER, например "
                             "VINTOR_SCORE_SERVER=https://scores.example, или ключ "
                             "scoreServerBase в разделе [General] файла настроек %3</p>")
               .arg(reason.toHtmlEscaped(), tried, settingsFile) +
           noticeEnd;
}

const char* const tooComplex =
    QT_TRANSLATE_NOOP("vintor::ScorePageView", "страница слишком сложна для показа");
/// The page is asked for without compression, so that its size on the wire is its size.
const char* const compressedUnasked = QT_TRANSLATE_NOOP(
    "vintor::ScorePageView", "сервер прислал страницу сжатой, хотя сжатие не запрашивалось");

/// The request for the page at `address`: the game's own lines, then the table's language, no
/// compression and no copy kept on the way.
HttpRequest pageRequest(const ScoreClient& client, const QUrl& address) {
    HttpRequest request =
        client.request(http::verb::get, serverOf(address), requestTarget(address));
    // The server writes its page in the game's language.
    request.set(http::field::accept_language, gameLanguageTag().toStdString());
    // Asking for no compression leaves the page's size bounded by the bytes that come.
    request.set(http::field::accept_encoding, "identity");
    // Every reload shows the table as it is now, whatever a cache on the way holds.
    request.set(http::field::cache_control, "no-cache");
    return request;
}

/// The client's limits, with the page's own time for the whole load.
ExchangeLimits pageExchangeLimits(ExchangeLimits limits, std::chrono::milliseconds whole) {
    limits.whole = whole;
    limits.connect = std::min(limits.connect, whole);
    return limits;
}

bool isCompressed(const ExchangeOutcome& outcome) {
    const QByteArray coding = replyField(outcome, "Content-Encoding").trimmed().toLower();
    return !coding.isEmpty() && coding != "identity";
}

/// Whether the reply sends the view elsewhere, which it does not follow: a 3xx status, or a 2xx
/// one that names another place.
bool isRedirect(const ExchangeOutcome& outcome) {
    return outcome.end == End::failureReply &&
           (outcome.status / 100 == 3 || outcome.status / 100 == 2);
}

/// Why the page the reply brings is not shown; none when it can be.
std::optional<QString> refusal(const ExchangeOutcome& outcome, const ExchangeLimits& limits,
                               qint64 largest) {
    if (outcome.end == End::success) {
        return isCompressed(outcome) ? std::optional(ScorePageView::tr(compressedUnasked))
                                     : std::nullopt;
    }
    if (isRedirect(outcome)) {
        return ScorePageView::tr(
            "сервер переадресовал на другой адрес; переадресации не выполняются");
    }
    return failure_reasons::ofExchange(outcome, limits, ScorePageView::tr("страница"), largest);
}

} // namespace

/// What a reply to the page's request became on the transport's thread: the page being cleaned
/// on a worker, or why it is not shown.
struct ArrivedPage {
    QFuture<std::optional<QString>> cleaned;
    std::optional<QString> refused;
};

namespace {

ArrivedPage arrivedPage(ExchangeOutcome outcome, const ExchangeLimits& limits, qint64 largest) {
    if (std::optional<QString> reason = refusal(outcome, limits, largest)) {
        return {{}, std::move(reason)};
    }
    // A worker of its own: the transport's thread goes on with the game's other exchanges.
    return {QtConcurrent::run([page = QByteArray::fromStdString(outcome.body),
                               contentType = replyField(outcome, "Content-Type")] {
                return cleanPage(page, contentType);
            }),
            std::nullopt};
}

/// The scheme, host and port of `address`.
QUrl originOf(const QUrl& address) {
    return address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                            QUrl::RemoveUserInfo);
}

} // namespace

ScorePageView::ScorePageView(ScoreClient& client, QWidget* parent, PageLoadLimits limits)
    : QTextBrowser(parent), client(client), limits(limits), noticeBar(new QLabel(this)) {
    setOpenLinks(false);
    noticeBar->setObjectName(QStringLiteral("noticeBar"));
    noticeBar->setStyleSheet(noticeBarStyle);
    // A server's words are shown as they are, never as markup.
    noticeBar->setTextFormat(Qt::PlainText);
    noticeBar->setWordWrap(true);
    noticeBar->setAlignment(Qt::AlignCenter);
    noticeBar->hide();
    // A score table is taller than the view: with the bar always there a page is laid out once,
    // not again at the narrower width when the bar appears (half the time a reload takes).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this, &ScorePageView::follow);
}

void ScorePageView::navigate(const QUrl& address) {
    home = originOf(address);
    client.cookieJar().setServer(home);
    open(address);
}

void ScorePageView::open(const QUrl& address) {
    pageAddress = address;
    fetch(address);
}

void ScorePageView::reload() {
    fetch(pageAddress);
}

QUrl ScorePageView::address() const {
    return pageAddress;
}

QVariant ScorePageView::loadResource(int /*type*/, const QUrl& /*name*/) {
    // A null variant would let QTextDocument fall back to reading the name as a local file.
    return QByteArray("");
}

void ScorePageView::fetch(const QUrl& address) {
    const std::uint64_t thisLoad = ++load;
    client.abandon(std::exchange(pending, {}));
    hideNotice();
    setHtml(loadingNotice());
    const ExchangeLimits within = pageExchangeLimits(client.exchangeLimits(), limits.whole);
    pending = client.exchange(
        serverOf(address), pageRequest(client, address), within,
        static_cast<std::size_t>(limits.bytes), *this,
        [within, largest = limits.bytes](ExchangeOutcome outcome) {
            return arrivedPage(std::move(outcome), within, largest);
        },
        [this, thisLoad](const ArrivedPage& page, const QList<QNetworkCookie>& /*set*/) {
            take(thisLoad, page);
        });
}

void ScorePageView::take(std::uint64_t arrivedLoad, const ArrivedPage& page) {
    if (arrivedLoad != load) {
        return;
    }
    pending = {};
    if (page.refused) {
        showUnavailable(*page.refused);
        return;
    }
    auto* cleaning = new QFutureWatcher<std::optional<QString>>(this);
    connect(cleaning, &QFutureWatcherBase::finished, this, [this, cleaning, arrivedLoad] {
        showCleaned(arrivedLoad, cleaning->result());
        cleaning->deleteLater();
    });
    cleaning->setFuture(page.cleaned);
}

void ScorePageView::showCleaned(std::uint64_t cleanedLoad, const std::optional<QString>& page) {
    if (cleanedLoad != load) {
        return;
    }
    if (!page) {
        showUnavailable(tr(tooComplex));
        return;
    }
    setHtml(*page);
    scrollToAnchor(pageAddress.fragment());
    emit pageShown();
}

void ScorePageView::showUnavailable(const QString& reason) {
    setHtml(unavailableNotice(failure_reasons::shortened(reason), pageAddress));
    emit pageShown();
}

void ScorePageView::showNotice(const QString& text) {
    noticeBar->setText(failure_reasons::shortened(text));
    noticeBar->setGeometry(0, 0, viewport()->width(),
                           noticeBar->heightForWidth(viewport()->width()));
    noticeBar->show();
    noticeBar->raise();
}

void ScorePageView::hideNotice() {
    noticeBar->hide();
}

void ScorePageView::follow(const QUrl& link) {
    const QUrl target = pageAddress.resolved(link);
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == pageAddress.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment());
        return;
    }
    if (isRecordOn(target, home)) {
        emit replayLinkClicked(target);
        return;
    }
    // The table links to the game that plays in a browser, which this view cannot run.
    if (target.path().startsWith(QLatin1StringView(score_protocol::playPath))) {
        return;
    }
    // Another server's page would become the table, and every reload would go there.
    if (sameServer(target, home)) {
        open(target);
    }
}

} // namespace vintor
