/*
 * Plays the game's side of an HTTP conversation over a blocking loopback socket. A test builds
 * request text with gameRequest, using percentEncode where a value needs escaping, and hands it to
 * exchange, which returns the parsed reply. No state is kept between calls, since each exchange
 * opens its own connection.
 */
#include "http_exchange.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cstdio>

namespace vintor::server::test {

namespace asio = boost::asio;
namespace http = boost::beast::http;

HttpAnswer exchange(unsigned short port, const std::string& rawRequest, const std::string& from) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.open(asio::ip::tcp::v4());
    // Binding before connecting fixes the source address the server sees; port 0 lets the system
    // pick a free one.
    socket.bind({asio::ip::make_address(from), 0});
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    boost::system::error_code error;
    asio::write(socket, asio::buffer(rawRequest), error);
    boost::beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 * 1024 * 1024);
    // A HEAD reply may announce a Content-Length yet carry no body, so without this the read would
    // wait for bytes that never come.
    parser.skip(rawRequest.starts_with("HEAD "));
    http::read(socket, buffer, parser, error);
    HttpAnswer answer;
    // The read overwrites any write error, so a reply sent before the whole request was taken
    // still counts.
    if (error) {
        answer.closed = true;
        return answer;
    }
    const auto& response = parser.get();
    answer.status = response.result_int();
    answer.reason = std::string(response.reason());
    for (const auto& field : response) {
        std::string name(field.name_string());
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        // A repeated header keeps its last value.
        answer.headers[name] = std::string(field.value());
    }
    answer.body = response.body();
    return answer;
}

std::string gameRequest(const std::string& target, const std::string& cookies,
                        const std::string& ticket) {
    const std::string cookieLine = cookies.empty() ? "" : "Cookie: " + cookies + "\r\n";
    const std::string ticketLine = ticket.empty() ? "" : "Vintor-Ticket: " + ticket + "\r\n";
    return "GET " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
           cookieLine + ticketLine + "\r\n";
}

std::string percentEncode(const std::string& bytes) {
    std::string encoded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            // Percent sign, two hex digits and the terminating null: a space becomes "%20".
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

} // namespace vintor::server::test
