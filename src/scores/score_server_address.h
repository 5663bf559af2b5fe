#pragma once

#include <QUrl>
#include <cstdint>
#include <string>
#include <string_view>

namespace vintor {

/// Where the score server listens: plain HTTP to a host and a port, no path.
struct ScoreServerAddress {
    std::string host;
    std::uint16_t port = 80;

    /// "http://host" or "http://host:port", the base that the page and submission paths follow.
    std::string base() const;
    bool operator==(const ScoreServerAddress&) const = default;
};

/// Reads "http://host" or "http://host:port" with no path, query or trailing slash; throws
/// std::invalid_argument saying what is wrong with anything else.
ScoreServerAddress parseScoreServerBase(std::string_view text);

/// The server of an http:// address: its host, and its port or HTTP's own.
ScoreServerAddress serverOf(const QUrl& address);
/// What a request for `address` asks its server for: the path and query, encoded as they go on
/// the wire.
std::string requestTarget(const QUrl& address);

/// Whether two addresses are on one server: the same scheme, host and port, a port left out
/// being HTTP's own.
bool sameServer(const QUrl& a, const QUrl& b);

} // namespace vintor
