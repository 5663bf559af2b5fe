#include "proxy_protocol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace vintor::server {

namespace {

constexpr std::string_view signature{"\r\n\r\n\0\r\nQUIT\n", 12};
/// Signature, version and command, family and protocol, length of the rest.
constexpr std::size_t fixedPart = 16;
constexpr unsigned version2 = 0x20;
constexpr unsigned commandLocal = 0x0;
constexpr unsigned commandProxy = 0x1;
constexpr unsigned tcpOverIpv4 = 0x11;
constexpr unsigned tcpOverIpv6 = 0x21;
/// Bytes of the addresses and ports by the family's high nibble: unspecified, IPv4, IPv6, UNIX.
constexpr std::array<std::size_t, 4> addressBytes{0, 12, 36, 216};
/// An extension's type byte and its two length bytes.
constexpr std::size_t extensionHead = 3;
/// The extension that says how the client reached the proxy: its first byte holds the
/// client bit, four bytes of verification result follow, then extensions of its own.
constexpr unsigned sslExtension = 0x20;
constexpr std::size_t sslFixedPart = 5;
constexpr unsigned clientOverTls = 0x01;

unsigned byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

template <std::size_t Size> std::array<unsigned char, Size> bytesAt(std::string_view bytes) {
    std::array<unsigned char, Size> copied{};
    std::ranges::copy(bytes.substr(fixedPart, Size), copied.begin());
    return copied;
}

ProxyHeader headerIn(ProxyHeader::State state) {
    ProxyHeader header;
    header.state = state;
    return header;
}

/// Whether the extensions `extensions` say the client came over TLS; none when they do not fit.
std::optional<bool> overTlsIn(std::string_view extensions) {
    bool overTls = false;
    while (!extensions.empty()) {
        if (extensions.size() < extensionHead) {
            return std::nullopt;
        }
        const std::size_t size = byteAt(extensions, 1) << 8U | byteAt(extensions, 2);
        if (extensions.size() - extensionHead < size) {
            return std::nullopt;
        }
        if (byteAt(extensions, 0) == sslExtension) {
            if (size < sslFixedPart) {
                return std::nullopt;
            }
            overTls = (byteAt(extensions, extensionHead) & clientOverTls) != 0;
        }
        extensions.remove_prefix(extensionHead + size);
    }
    return overTls;
}

} // namespace

ProxyHeader readProxyHeader(std::string_view bytes) {
    using State = ProxyHeader::State;
    const std::size_t compared = std::min(bytes.size(), signature.size());
    if (bytes.substr(0, compared) != signature.substr(0, compared)) {
        return headerIn(State::absent);
    }
    if (bytes.size() < fixedPart) {
        return headerIn(State::partial);
    }
    const unsigned versionAndCommand = byteAt(bytes, 12);
    const unsigned command = versionAndCommand & 0x0FU;
    const std::size_t length = fixedPart + (byteAt(bytes, 14) << 8U | byteAt(bytes, 15));
    if ((versionAndCommand & 0xF0U) != version2 ||
        (command != commandLocal && command != commandProxy) || length > largestProxyHeader) {
        return headerIn(State::invalid);
    }
    if (bytes.size() < length) {
        return headerIn(State::partial);
    }
    ProxyHeader header{State::complete, length, std::nullopt};
    if (command == commandLocal) {
        return header;
    }
    const unsigned family = byteAt(bytes, 13);
    // Extensions follow the addresses of a known family.
    if (const std::size_t addressFamily = family >> 4U; addressFamily < addressBytes.size()) {
        const std::size_t addressEnd = fixedPart + addressBytes.at(addressFamily);
        const std::optional<bool> overTls =
            overTlsIn(addressEnd < length ? bytes.substr(addressEnd, length - addressEnd) : "");
        if (!overTls) {
            return headerIn(State::invalid);
        }
        header.overTls = *overTls;
    }
    // Other families (UNIX sockets, UDP) have no client address worth counting by.
    if (family == tcpOverIpv4 && length >= fixedPart + 12) {
        header.client = boost::asio::ip::address_v4(bytesAt<4>(bytes));
    } else if (family == tcpOverIpv6 && length >= fixedPart + 36) {
        header.client = boost::asio::ip::address_v6(bytesAt<16>(bytes));
    }
    return header;
}

} // namespace vintor::server
