#include "bounded_cookie_jar.h"

#include "score_server_address.h"

#include <QNetworkCookie>
#include <algorithm>

namespace vintor {

namespace {

/// A token of a cookie's name: printable US-ASCII without separators.
bool isNameByte(char c) {
    constexpr QByteArrayView separators = "()<>@,;:\\\"/[]?={} \t";
    return c > 0x20 && c < 0x7F && !separators.contains(c);
}

/// A byte of a value: printable US-ASCII without space, comma, semicolon and backslash.
bool isValueByte(char c) {
    return c > 0x20 && c < 0x7F && c != ',' && c != ';' && c != '\\';
}

bool isWellFormed(const QNetworkCookie& cookie) {
    // Browsers bound a cookie by its name and value: its attributes go nowhere with it.
    return !cookie.name().isEmpty() && std::ranges::all_of(cookie.name(), isNameByte) &&
           std::ranges::all_of(cookie.value(), isValueByte) &&
           cookie.name().size() + cookie.value().size() <= BoundedCookieJar::largestCookie;
}

} // namespace

void BoundedCookieJar::setServer(const QUrl& address) {
    const QUrl origin = address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                         QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (origin != server) {
        setAllCookies({});
        server = origin;
    }
}

bool BoundedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    if (!sameServer(server, url)) {
        return false;
    }
    QList<QNetworkCookie> kept;
    std::ranges::copy_if(cookies, std::back_inserter(kept), isWellFormed);
    const bool added = QNetworkCookieJar::setCookiesFromUrl(kept, url);
    keepWithinBounds();
    return added;
}

void BoundedCookieJar::keepWithinBounds() {
    // The jar keeps cookies in the order they were set, the newest last.
    const QList<QNetworkCookie> cookies = allCookies();
    qsizetype first = cookies.size();
    // Each cookie in the Cookie line is "name=value" and "; " before the next.
    for (qsizetype bytes = 0; first > 0 && cookies.size() - first < mostCookies; --first) {
        bytes += cookies[first - 1].toRawForm(QNetworkCookie::NameAndValueOnly).size() + 2;
        if (bytes > mostCookieBytes) {
            break;
        }
    }
    if (first > 0) {
        setAllCookies(cookies.mid(first));
    }
}

} // namespace vintor
