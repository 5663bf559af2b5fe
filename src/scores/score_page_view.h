#pragma once

#include "http_transport.h"

#include <QLabel>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <optional>

namespace vintor {

class ScoreClient;
struct ArrivedPage;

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
/// The page comes through the score client, over the transport and with the cookie jar of the
/// game's every other exchange, with its request lines and caches on the way bypassed.
/// Redirects are not followed and compression is not asked for; a failure reply is judged by
/// its status.
class ScorePageView : public QTextBrowser {
    Q_OBJECT
public:
    /// Fetches through `client`, which must outlive the view's fetches.
    explicit ScorePageView(ScoreClient& client, QWidget* parent = nullptr,
                           PageLoadLimits limits = {});

    /// Fetches the https:// or http:// `address` in the background and shows it once it has
    /// arrived; its server becomes the table's server, the only one whose pages, records and
    /// cookies the view and the client take.
    void navigate(const QUrl& address);
    /// Fetches the page on show (or being fetched) again, bypassing any cache.
    void reload() override;
    /// The address of the page on show, or of the one being fetched.
    QUrl address() const;

    /// Pictures and style sheets of a page are never loaded: an empty resource for every name,
    /// so that nothing a remote page names is read from the local disk either.
    QVariant loadResource(int type, const QUrl& name) override;

    /// Puts our own notice that the table cannot be shown on show, with the reason.
    void showUnavailable(const QString& reason);
    /// Puts `text` in a bar over the top of the page on show, which stays: what became of a game
    /// record chosen on it. The next page fetched takes the bar away.
    void showNotice(const QString& text);
    void hideNotice();
    /// The bar of showNotice(); hidden while there is no notice.
    const QLabel& notice() const { return *noticeBar; }

signals:
    /// A fetched page, or the notice of a failed fetch, has just been put on show.
    void pageShown();
    /// A link to a game record on the page's own server was clicked; nothing is fetched.
    void replayLinkClicked(const QUrl& address);

private:
    /// Shows the page at `address`, on the table's server.
    void open(const QUrl& address);
    void fetch(const QUrl& address);
    /// Shows why the page of load `arrivedLoad` is not shown, or has it cleaned and then shown,
    /// unless a later load has begun.
    void take(std::uint64_t arrivedLoad, const ArrivedPage& page);
    void showCleaned(std::uint64_t load, const std::optional<QString>& page);
    void follow(const QUrl& link);
    ScoreClient& client;
    PageLoadLimits limits;
    /// The exchange of the load under way; an earlier one is abandoned when a load begins.
    ExchangeToken pending;
    /// Counts loads, so that a page that arrives or is cleaned for an earlier load is not shown.
    std::uint64_t load = 0;
    QUrl pageAddress;
    /// The table's server: scheme, host and port.
    QUrl home;
    QLabel* noticeBar;
};

} // namespace vintor
