#pragma once

#include <map>
#include <string>

namespace vintor::server::test {

/// What came back for one request.
struct HttpAnswer {
    /// The server hung up without a reply.
    bool closed = false;
    unsigned status = 0;
    std::string reason;
    /// Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

/// Sends `rawRequest` byte for byte on a new loopback connection from the address `from` and
/// reads one reply (without a body when the request is a HEAD).
HttpAnswer exchange(unsigned short port, const std::string& rawRequest,
                    const std::string& from = "127.0.0.1");

/// The request the game sends, for `target`, with a Cookie line when `cookies` is not empty and
/// a Vintor-Ticket line when `ticket` is not.
std::string gameRequest(const std::string& target, const std::string& cookies = {},
                        const std::string& ticket = {});

/// Percent-encodes every byte but letters, digits and "-._~", as the game does.
std::string percentEncode(const std::string& bytes);

} // namespace vintor::server::test
