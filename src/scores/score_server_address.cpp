#include "score_server_address.h"

#include "protocol/score_protocol.h"

#include <QUrl>
#include <stdexcept>

namespace vintor {

namespace {

constexpr int defaultHttpPort = 80;

[[noreturn]] void refuse(std::string_view text, std::string_view problem) {
    std::string message = "The score server address \"";
    message.append(text).append("\" ").append(problem);
    message.append("; it must look like http://host or http://host:port");
    throw std::invalid_argument(message);
}

} // namespace

std::string ScoreServerAddress::base() const {
    // An IPv6 literal keeps its brackets in an address.
    const bool literalIpv6 = host.find(':') != std::string::npos;
    std::string text = "http://";
    text.append(literalIpv6 ? "[" : "").append(host).append(literalIpv6 ? "]" : "");
    if (port != defaultHttpPort) {
        text.append(":").append(std::to_string(port));
    }
    return text;
}

ScoreServerAddress serverOf(const QUrl& address) {
    // The resolver takes a name as ASCII.
    return {address.host(QUrl::FullyEncoded).toStdString(),
            static_cast<std::uint16_t>(address.port(defaultHttpPort))};
}

std::string requestTarget(const QUrl& address) {
    const QString target = address.toString(QUrl::FullyEncoded | QUrl::RemoveScheme |
                                            QUrl::RemoveAuthority | QUrl::RemoveFragment);
    return target.isEmpty() ? std::string("/") : target.toStdString();
}

bool sameServer(const QUrl& a, const QUrl& b) {
    return !a.isEmpty() && a.scheme() == b.scheme() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultHttpPort) == b.port(defaultHttpPort);
}

ScoreServerAddress parseScoreServerBase(std::string_view text) {
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    if (!url.isValid()) {
        refuse(text, "is not a valid address");
    }
    if (url.scheme() != QLatin1String("http")) {
        refuse(text, "does not start with http://");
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
    if (url.port() == 0) {
        refuse(text, "names port 0");
    }
    return {url.host().toStdString(), static_cast<std::uint16_t>(url.port(defaultHttpPort))};
}

} // namespace vintor
