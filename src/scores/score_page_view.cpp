#include "score_page_view.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <utility>

namespace vintor {

namespace {

/// A server that stops sending for this long gets the failure notice instead of an empty view.
constexpr int transferTimeoutMs = 15'000;

/// The charset parameter of a Content-Type value ("text/html; charset=windows-1251"), or empty.
QByteArray charsetOf(const QByteArray& contentType) {
    static const QByteArray key = "charset=";
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith(key)) {
            QByteArray charset = trimmed.mid(key.size()).trimmed();
            charset.replace('"', QByteArray());
            return charset;
        }
    }
    return {};
}

/// The page's text: by the charset its header names, else by its <meta> (or byte order mark),
/// else as UTF-8.
QString decodePage(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder(charset.constData());
    if (charset.isEmpty() || !decoder.isValid()) {
        decoder = QStringDecoder::decoderForHtml(body);
    }
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    return decoder.decode(body);
}

/// What went wrong, for the player: the status line of an HTTP error, else the network's text.
QString failureReason(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QString phrase =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("HTTP %1 %2").arg(status).arg(phrase);
    }
    // Only the transfer timeout cancels a fetch that is still awaited.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        return QStringLiteral("Сервер не ответил за %1 с").arg(transferTimeoutMs / 1000);
    }
    return reply.errorString();
}

bool isWebScheme(const QUrl& address) {
    return address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
}

} // namespace

ScorePageView::ScorePageView(QWidget* parent)
    : QTextBrowser(parent), network(new QNetworkAccessManager(this)) {
    network->setAutoDeleteReplies(true);
    setOpenLinks(false);
    // A score table is taller than the view: with the bar always there a page is laid out once,
    // not again at the narrower width when the bar appears (half the time a reload takes).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this, &ScorePageView::follow);
}

void ScorePageView::navigate(const QUrl& address) {
    pageAddress = address;
    fetch();
}

void ScorePageView::reload() {
    fetch();
}

QUrl ScorePageView::address() const {
    return pageAddress;
}

QVariant ScorePageView::loadResource(int /*type*/, const QUrl& /*name*/) {
    // A null variant would let QTextDocument fall back to reading the name as a local file.
    return QByteArray("");
}

void ScorePageView::fetch() {
    // Cleared first: aborting finishes the earlier reply at once, and it must not be shown.
    if (const QPointer<QNetworkReply> earlier = std::exchange(pending, nullptr)) {
        earlier->abort();
    }
    QNetworkRequest request(pageAddress);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = network->get(request);
    pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == pending) {
            showReply(reply);
        }
    });
}

void ScorePageView::showReply(QNetworkReply* reply) {
    pending = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        showUnavailable(failureReason(*reply));
        return;
    }
    // After a redirect the page lives at its final address, which a reload must fetch.
    pageAddress = reply->url();
    setHtml(decodePage(reply->readAll(), reply->rawHeader("Content-Type")));
    scrollToAnchor(pageAddress.fragment());
    emit pageShown();
}

void ScorePageView::showUnavailable(const QString& reason) {
    setHtml(QStringLiteral("<h3>Таблица рекордов недоступна</h3><p>%1</p>")
                .arg(reason.toHtmlEscaped()));
    emit pageShown();
}

void ScorePageView::follow(const QUrl& link) {
    const QUrl target = pageAddress.resolved(link);
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == pageAddress.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment());
        return;
    }
    if (isWebScheme(target)) {
        navigate(target);
    }
}

} // namespace vintor
