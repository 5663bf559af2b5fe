#include "proxy_protocol.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::server {
namespace {

const std::string signature{"\r\n\r\n\0\r\nQUIT\n", 12};

/// A version 2 header: `command` and `family` bytes, then `rest` with its length before it.
std::string header(char command, char family, const std::string& rest) {
    return signature + command + family + static_cast<char>(rest.size() >> 8U) +
           static_cast<char>(rest.size() & 0xFFU) + rest;
}

/// One extension: its type, its length and `value`.
std::string extension(char type, const std::string& value) {
    return type +
           std::string{static_cast<char>(value.size() >> 8U),
                       static_cast<char>(value.size() & 0xFFU)} +
           value;
}

/// The SSL extension's fixed part: the client byte, then four bytes of verification result.
std::string sslValue(char client) {
    return client + std::string(4, '\0');
}

/// Source and destination addresses and ports of TCP over IPv4.
const std::string ipv4Addresses{"\xC0\x00\x02\x07\x7F\x00\x00\x01\x30\x39\x1F\x95", 12};
const std::string ipv6Addresses = std::string("\x20\x01\x0D\xB8", 4) + std::string(11, '\0') +
                                  '\x09' + std::string(15, '\0') + '\x01' + std::string(4, '\0');

struct HeaderCase {
    std::string name;
    std::string bytes;
    ProxyHeader::State state;
    std::size_t length;
    std::string client;
    bool overTls = false;
};

// Catches a request taken for a header (or one cut off), a client read from the wrong bytes,
// headers of another version or of unbounded length that are believed, a TLS client missed or
// made up, and extensions read past the header's end.
TEST(ProxyProtocol, ReadsTheClientOrSaysWhatIsWrong) {
    using State = ProxyHeader::State;
    const std::string request = "GET /vintor3/index.php HTTP/1.1\r\n";
    const std::vector<HeaderCase> cases{
        {"plain request", request, State::absent, 0, ""},
        {"signature begun", signature.substr(0, 7), State::partial, 0, ""},
        {"addresses to come", header('\x21', '\x11', ipv4Addresses).substr(0, 20), State::partial,
         0, ""},
        {"IPv4", header('\x21', '\x11', ipv4Addresses) + request, State::complete, 28, "192.0.2.7"},
        {"IPv6", header('\x21', '\x21', ipv6Addresses), State::complete, 52, "2001:db8::9"},
        {"proxy's own", header('\x20', '\x00', ""), State::complete, 16, ""},
        {"version 1", header('\x11', '\x11', ipv4Addresses), State::invalid, 0, ""},
        {"unknown command", header('\x2F', '\x11', ipv4Addresses), State::invalid, 0, ""},
        {"too long", header('\x21', '\x11', std::string(largestProxyHeader, 'x')), State::invalid,
         0, ""},
        {"over TLS", header('\x21', '\x11', ipv4Addresses + extension('\x20', sslValue('\x01'))),
         State::complete, 36, "192.0.2.7", true},
        {"IPv6 over TLS",
         header('\x21', '\x21', ipv6Addresses + extension('\x20', sslValue('\x07'))),
         State::complete, 60, "2001:db8::9", true},
        {"TLS with its version after others",
         header('\x21', '\x11',
                ipv4Addresses + extension('\x04', "ab") +
                    extension('\x20', sslValue('\x01') + extension('\x21', "TLSv1.3"))),
         State::complete, 51, "192.0.2.7", true},
        {"SSL extension without the client bit",
         header('\x21', '\x11', ipv4Addresses + extension('\x20', sslValue('\x06'))),
         State::complete, 36, "192.0.2.7", false},
        {"other extension only", header('\x21', '\x11', ipv4Addresses + extension('\x04', "")),
         State::complete, 31, "192.0.2.7", false},
        {"SSL shorter than its fixed part",
         header('\x21', '\x11', ipv4Addresses + extension('\x20', sslValue('\x01').substr(0, 4))),
         State::invalid, 0, ""},
        {"extension past the end",
         header('\x21', '\x11', ipv4Addresses + extension('\x20', sslValue('\x01')).substr(0, 7)),
         State::invalid, 0, ""},
        {"extension head cut", header('\x21', '\x11', ipv4Addresses + std::string("\x20\x00", 2)),
         State::invalid, 0, ""},
    };
    for (const HeaderCase& c : cases) {
        const ProxyHeader read = readProxyHeader(c.bytes);
        EXPECT_EQ(read.state, c.state) << c.name;
        if (c.state == State::complete) {
            EXPECT_EQ(read.length, c.length) << c.name;
            EXPECT_EQ(read.client ? read.client->to_string() : "", c.client) << c.name;
            EXPECT_EQ(read.overTls, c.overTls) << c.name;
        }
    }
}

} // namespace
} // namespace vintor::server
