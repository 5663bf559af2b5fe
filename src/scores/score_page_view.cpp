#include "score_page_view.h"

#include "bounded_cookie_jar.h"
#include "failure_reasons.h"
#include "game_settings.h"
#include "language/game_language.h"
#include "page_cleaner.h"
#include "replay_exchange.h"
#include "score_server_address.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace vintor {

namespace {

/// What Qt keeps of a page between our reads; it stops reading the socket beyond that.
constexpr qint64 readPiece = 64 * 1024;

/// The look of our own pages: the playfield's orange, the game's face, black text.
const QString noticeStart =
    QStringLiteral("<html><body bgcolor=\"#ffa904\" style=\"font-family: Tahoma, 'DejaVu Sans', "
                   "sans-serif; font-size: 16px; font-weight: bold; color: #000000\">");
const QString noticeEnd = QStringLiteral("</body></html>");
/// Room above a notice, so that it sits in the upper middle of the view.
const QString noticeSpace = QStringLiteral("<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>");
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
                             "VINTOR_SCORE_SERVER=http://scores.example:8077, или ключ "
                             "scoreServerBase в разделе [General] файла настроек %3</p>")
               .arg(reason.toHtmlEscaped(), tried, settingsFile) +
           noticeEnd;
}

const char* const tooComplex =
    QT_TRANSLATE_NOOP("vintor::ScorePageView", "страница слишком сложна для показа");
/// The page is asked for without compression, so that its size on the wire is its size.
const char* const compressedUnasked = QT_TRANSLATE_NOOP(
    "vintor::ScorePageView", "сервер прислал страницу сжатой, хотя сжатие не запрашивалось");

bool isRedirect(int status) {
    return status / 100 == 3;
}

/// Whether the reply's header already tells that it brings no page: a redirect, which is not
/// followed, or a failure, whose body is not read.
bool bringsNoPage(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return isRedirect(status) || status >= 400;
}

bool isCompressed(const QNetworkReply& reply) {
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !coding.isEmpty() && coding != "identity";
}

/// What went wrong, for the player: the status line of an HTTP error as sent, else the
/// network's failure in the game's language.
QString failureReason(const QNetworkReply& reply, const PageLoadLimits& limits) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isRedirect(status)) {
        return ScorePageView::tr(
            "сервер переадресовал на другой адрес; переадресации не выполняются");
    }
    if (status >= 400) {
        const QString phrase =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return failure_reasons::httpStatus(status, phrase);
    }
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return failure_reasons::refused();
    case QNetworkReply::RemoteHostClosedError:
        return failure_reasons::closed();
    case QNetworkReply::HostNotFoundError:
        return failure_reasons::hostNotFound();
    case QNetworkReply::TimeoutError:
        return failure_reasons::tooSlow(limits.whole);
    case QNetworkReply::TooManyRedirectsError:
        return ScorePageView::tr("слишком много переадресаций");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        return ScorePageView::tr("переадресация на недопустимый адрес");
    default:
        return failure_reasons::networkError(static_cast<int>(reply.error()));
    }
}

/// The scheme, host and port of `address`.
QUrl originOf(const QUrl& address) {
    return address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                            QUrl::RemoveUserInfo);
}

} // namespace

ScorePageView::ScorePageView(QWidget* parent, PageLoadLimits limits)
    : QTextBrowser(parent), limits(limits),
      tooLarge(failure_reasons::tooLarge(tr("страница"), limits.bytes)),
      network(new QNetworkAccessManager(this)), cookies(new BoundedCookieJar) {
    network->setAutoDeleteReplies(true);
    // The network access manager owns the jar from here on.
    network->setCookieJar(cookies);
    setOpenLinks(false);
    // A score table is taller than the view: with the bar always there a page is laid out once,
    // not again at the narrower width when the bar appears (half the time a reload takes).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this, &ScorePageView::follow);
    loadTimeLimit.setSingleShot(true);
    loadTimeLimit.setInterval(limits.whole);
    connect(&loadTimeLimit, &QTimer::timeout, this,
            [this] { abandon(failure_reasons::tooSlow(this->limits.whole)); });
}

void ScorePageView::navigate(const QUrl& address) {
    home = originOf(address);
    cookies->setServer(home);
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

BoundedCookieJar& ScorePageView::cookieJar() const {
    return *cookies;
}

QVariant ScorePageView::loadResource(int /*type*/, const QUrl& /*name*/) {
    // A null variant would let QTextDocument fall back to reading the name as a local file.
    return QByteArray("");
}

void ScorePageView::fetch(const QUrl& address) {
    ++load;
    // Cleared first: aborting finishes the earlier reply at once, and it must not be shown.
    if (const QPointer<QNetworkReply> earlier = std::exchange(pending, nullptr)) {
        earlier->abort();
    }
    body = QByteArray();
    setHtml(loadingNotice());
    QNetworkRequest request(address);
    // The server writes its page in the game's language.
    request.setRawHeader("Accept-Language", gameLanguageTag().toLatin1());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // The table's server stays the configured one: a redirect is shown as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Asking for no compression leaves the page's size bounded by the bytes that come.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = network->get(request);
    reply->setReadBufferSize(readPiece);
    pending = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply == pending) {
            judgeHeader(reply);
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == pending) {
            take(reply);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == pending) {
            finish(reply);
        }
    });
    loadTimeLimit.start();
}

std::optional<QString> ScorePageView::refusal(const QNetworkReply& reply) const {
    if (bringsNoPage(reply)) {
        return failureReason(reply, limits);
    }
    if (isCompressed(reply)) {
        return tr(compressedUnasked);
    }
    if (reply.header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits.bytes) {
        return tooLarge;
    }
    return std::nullopt;
}

void ScorePageView::judgeHeader(QNetworkReply* reply) {
    const std::optional<QString> reason = refusal(*reply);
    if (!reason) {
        return;
    }
    // Aborted from inside its own signal, a reply reports its end twice.
    QMetaObject::invokeMethod(
        this,
        [this, reply = QPointer<QNetworkReply>(reply), reason = *reason] {
            if (reply && reply == pending) {
                abandon(reason);
            }
        },
        Qt::QueuedConnection);
}

void ScorePageView::take(QNetworkReply* reply) {
    body += reply->read(limits.bytes + 1 - body.size());
    if (body.size() > limits.bytes) {
        abandon(tooLarge);
    }
}

void ScorePageView::finish(QNetworkReply* reply) {
    // What the header said comes first: it is why the rest of the reply does not matter.
    if (const std::optional<QString> reason = refusal(*reply)) {
        abandon(*reason);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        abandon(failureReason(*reply, limits));
        return;
    }
    take(reply);
    if (reply != pending) {
        return;
    }
    pending = nullptr;
    loadTimeLimit.stop();
    auto* cleaning = new QFutureWatcher<std::optional<QString>>(this);
    connect(cleaning, &QFutureWatcherBase::finished, this, [this, cleaning, load = load] {
        showCleaned(load, cleaning->result());
        cleaning->deleteLater();
    });
    cleaning->setFuture(QtConcurrent::run(
        [page = std::exchange(body, QByteArray()), contentType = reply->rawHeader("Content-Type")] {
            return cleanPage(page, contentType);
        }));
}

void ScorePageView::abandon(const QString& reason) {
    ++load;
    if (const QPointer<QNetworkReply> reply = std::exchange(pending, nullptr)) {
        reply->abort();
    }
    loadTimeLimit.stop();
    body = QByteArray();
    showUnavailable(reason);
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
    // Another server's page would become the table, and every reload would go there.
    if (sameServer(target, home)) {
        open(target);
    }
}

} // namespace vintor
