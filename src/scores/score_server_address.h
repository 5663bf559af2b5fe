#pragma once

#include "http_transport.h"

#include <QUrl>
#include <cstdint>
#include <string>
#include <string_view>

namespace vintor {

/// Where the score server listens: a host and a port, over HTTPS or plain HTTP, no path.
struct ScoreServerAddress {
    std::string host;
    std::uint16_t port = 80;
    Scheme scheme = Scheme::http;

    /// "https://host", "http://host:port"…, the base that the page and submission paths follow;
    /// the scheme's own port is left out.
    std::string base() const;
    bool operator==(const ScoreServerAddress&) const = default;
};

/// Reads "https://host", "http://host", either with ":port", with no path, query or trailing
/// slash; throws std::invalid_argument saying what is wrong with anything else.
ScoreServerAddress parseScoreServerBase(std::string_view text);

/// The server of an https:// or http:// address: its scheme, its host, and its port or the
/// scheme's own.
ScoreServerAddress serverOf(const QUrl& address);
/// What a request for `address` asks its server for: the path and query, encoded as they go on
/// the wire.
std::string requestTarget(const QUrl& address);

/// Whether two addresses are on one server: the same scheme, host and port, a port left out
/// being the scheme's own.
bool sameServer(const QUrl& a, const QUrl& b);

} // namespace vintor
