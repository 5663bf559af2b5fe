/*
 * Converts score server addresses between text, QUrl and the host, port and scheme a connection
 * needs. Configured text passes a strict parser that throws on the first rule it breaks, while
 * addresses already held as a QUrl are split into server and request target without such checks.
 * Both directions and the comparison take a missing port from the same scheme defaults, so a port
 * spelled out and one left out agree.
 */
#include "score_server_address.h"

#include "protocol/score_protocol.h"

#include <QUrl>
#include <optional>
#include <stdexcept>

namespace vintor {

namespace {

constexpr int defaultHttpPort = 80;
constexpr int defaultHttpsPort = 443;

[[noreturn]] void refuse(std::string_view text, std::string_view problem) {
    std::string message = "The score server address \"";
    message.append(text).append("\" ").append(problem);
    message.append("; it must look like https://host, http://host or either with :port");
    throw std::invalid_argument(message);
}

/// The scheme an address names; none for anything but https and http.
std::optional<Scheme> schemeOf(const QUrl& address) {
    if (address.scheme() == QLatin1String("https")) {
        return Scheme::https;
    }
    if (address.scheme() == QLatin1String("http")) {
        return Scheme::http;
    }
    return std::nullopt;
}

int defaultPortOf(Scheme scheme) {
    return scheme == Scheme::https ? defaultHttpsPort : defaultHttpPort;
}

/// The port an address without one means: its scheme's own, HTTP's for any other scheme.
int defaultPortOf(const QUrl& address) {
    return defaultPortOf(schemeOf(address).value_or(Scheme::http));
}

} // namespace

std::string ScoreServerAddress::base() const {
    // An IPv6 literal keeps its brackets in an address.
    const bool literalIpv6 = host.find(':') != std::string::npos;
    std::string text = scheme == Scheme::https ? "https://" : "http://";
    text.append(literalIpv6 ? "[" : "").append(host).append(literalIpv6 ? "]" : "");
    if (port != defaultPortOf(scheme)) {
        text.append(":").append(std::to_string(port));
    }
    return text;
}

ScoreServerAddress serverOf(const QUrl& address) {
    // The resolver takes a name as ASCII.
    return {address.host(QUrl::FullyEncoded).toStdString(),
            static_cast<std::uint16_t>(address.port(defaultPortOf(address))),
            schemeOf(address).value_or(Scheme::http)};
}

std::string requestTarget(const QUrl& address) {
    const QString target = address.toString(QUrl::FullyEncoded | QUrl::RemoveScheme |
                                            QUrl::RemoveAuthority | QUrl::RemoveFragment);
    return target.isEmpty() ? std::string("/") : target.toStdString();
}

bool sameServer(const QUrl& a, const QUrl& b) {
    // An empty first address matches nothing, not even another empty one, so a server not yet set
    // equals no link.
    return !a.isEmpty() && a.scheme() == b.scheme() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPortOf(a)) == b.port(defaultPortOf(b));
}

ScoreServerAddress parseScoreServerBase(std::string_view text) {
    // Strict mode makes malformed text invalid, where the tolerant mode would try to repair it.
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    if (!url.isValid()) {
        refuse(text, "is not a valid address");
    }
    const std::optional<Scheme> scheme = schemeOf(url);
    if (!scheme) {
        refuse(text, "does not start with https:// or http://");
    }
    if (url.host().isEmpty()) {
        refuse(text, "names no host");
    }
    if (!url.userInfo().isEmpty()) {
        refuse(text, "must not carry a user name or password");
    }
    if (!url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        refuse(text, "must not have a path, a query or a trailing slash");
    }
    // QUrl gives -1 when no port is written, so only an explicit ":0" is caught here.
    if (url.port() == 0) {
        refuse(text, "names port 0");
    }
    return {url.host().toStdString(), static_cast<std::uint16_t>(url.port(defaultPortOf(url))),
            *scheme};
}

} // namespace vintor
