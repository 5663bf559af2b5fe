#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vintor {

class BoundedCookieJar;

/// How much of a page is read and how long its load may take, from connecting to the last byte.
struct PageLoadLimits {
    qint64 bytes = 2 * 1024 * 1024;
    std::chrono::milliseconds whole{30'000};
};

/// The high-score table as the score server renders it: a page fetched in the background,
/// cleaned on a worker thread and shown as rich text. Links inside it to other pages of the
/// table's server are followed, links to game records there are handed on, and links to anywhere
/// else open nothing: the table's server stays the one navigated to. While a
/// page loads, and when it cannot be shown, the view shows a notice of our own in the game's look.
/// The page is bounded in bytes and in time, and what reaches the text view in depth and size, so
/// no server can freeze or exhaust the game.
///
/// The page comes through Qt's network access manager: a browser-like fetch with caches
/// bypassed, of which the exact bytes on the wire do not matter. Redirects are not followed and
/// compression is not asked for; a failure reply is judged by its status, its body never read.
class ScorePageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ScorePageView(QWidget* parent = nullptr, PageLoadLimits limits = {});

    /// Fetches `address` in the background and shows it once it has arrived; its server becomes
    /// the table's server, the only one whose pages, records and cookies the view takes.
    void navigate(const QUrl& address);
    /// Fetches the page on show (or being fetched) again, bypassing any cache.
    void reload() override;
    /// The address of the page on show, or of the one being fetched.
    QUrl address() const;

    /// The cookies of the page's requests; the send of a result keeps its cookies here too.
    /// Only the server of the address last navigated to keeps cookies.
    BoundedCookieJar& cookieJar() const;

    /// Pictures and style sheets of a page are never loaded: an empty resource for every name,
    /// so that nothing a remote page names is read from the local disk either.
    QVariant loadResource(int type, const QUrl& name) override;

    /// Puts our own notice that the table cannot be shown on show, with the reason.
    void showUnavailable(const QString& reason);

signals:
    /// A fetched page, or the notice of a failed fetch, has just been put on show.
    void pageShown();
    /// A link to a game record on the page's own server was clicked; nothing is fetched.
    void replayLinkClicked(const QUrl& address);

private:
    /// Shows the page at `address`, on the table's server.
    void open(const QUrl& address);
    void fetch(const QUrl& address);
    /// Why the page the reply brings is not shown, as far as its header tells.
    std::optional<QString> refusal(const QNetworkReply& reply) const;
    /// Ends the load when the reply's header already tells it brings no page that can be shown.
    void judgeHeader(QNetworkReply* reply);
    void take(QNetworkReply* reply);
    void finish(QNetworkReply* reply);
    /// Ends the load under way with the notice and `reason`.
    void abandon(const QString& reason);
    void showCleaned(std::uint64_t load, const std::optional<QString>& page);
    void follow(const QUrl& link);
    PageLoadLimits limits;
    /// Why a page that brings more than the limit allows is abandoned.
    QString tooLarge;
    QNetworkAccessManager* network;
    BoundedCookieJar* cookies;
    /// The fetch still under way, if any; replies of earlier fetches are ignored.
    QPointer<QNetworkReply> pending;
    /// What the pending fetch has brought so far.
    QByteArray body;
    QTimer loadTimeLimit;
    /// Counts loads, so that a page cleaned for an earlier load is not shown.
    std::uint64_t load = 0;
    QUrl pageAddress;
    /// The table's server: scheme, host and port.
    QUrl home;
};

} // namespace vintor
