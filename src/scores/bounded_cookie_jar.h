#pragma once

#include <QNetworkCookieJar>
#include <QUrl>

namespace vintor {

/// The cookies of the score server, kept in memory for the run within a browser's bounds: at
/// most 4096 bytes of name and value a cookie and 50 cookies, the newest kept, and only cookies the
/// configured server sets. A cookie whose name or value holds bytes a cookie may not hold is
/// dropped, and so is one that would make the Cookie line longer than a server takes in its header,
/// so that no reply can make the requests after it fail.
class BoundedCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    /// The most bytes of one cookie's name and value together.
    static constexpr qsizetype largestCookie = 4096;
    /// The most cookies kept; the oldest go first.
    static constexpr qsizetype mostCookies = 50;
    /// The most bytes of all cookies sent in one request, well within the 8 KiB of header that
    /// common servers (ours too) take.
    static constexpr qsizetype mostCookieBytes = 6 * 1024;

    using QNetworkCookieJar::QNetworkCookieJar;

    /// The server whose cookies are kept: its scheme, host and port. Cookies kept for an earlier
    /// one are dropped; none are kept before this is called.
    void setServer(const QUrl& server);

    /// Keeps the well-formed cookies among `cookies` that the configured server set, within the
    /// bounds; true when any was kept.
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;

private:
    /// Drops the oldest cookies until the rest fit the bounds.
    void keepWithinBounds();
    QUrl server;
};

} // namespace vintor
