#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vintor::server {

/// What the first bytes of a connection from a trusted proxy say about its client, by the
/// binary PROXY protocol (version 2) that HAProxy sends ahead of the request.
struct ProxyHeader {
    enum class State {
        /// The bytes are no PROXY header: the request starts at once.
        absent,
        /// A header has begun; more bytes are needed.
        partial,
        /// A header that cannot be read, or longer than any proxy of ours sends.
        invalid,
        /// A whole header of `length` bytes.
        complete,
    };
    State state = State::absent;
    std::size_t length = 0;
    /// The client's address; none for the proxy's own connections (its health checks), which
    /// speak for themselves.
    std::optional<boost::asio::ip::address> client;
    /// Whether the proxy says its client came over TLS (the client bit of its SSL extension),
    /// the proxy having ended TLS itself: what reaches this server is plain HTTP either way.
    bool overTls = false;
};

/// The most bytes a PROXY header may have here: the addresses of any family and room for the
/// extensions a proxy may add.
inline constexpr std::size_t largestProxyHeader = 1024;

/// Reads the PROXY header at the start of `bytes`, which holds what has arrived so far. A header
/// whose extensions (type, length, value) do not fit it exactly, or whose SSL extension is
/// shorter than its fixed part, is invalid.
ProxyHeader readProxyHeader(std::string_view bytes);

} // namespace vintor::server
