#include "http_transport.h"

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cerrno>
#include <limits>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <optional>
#include <string_view>

namespace vintor {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using End = ExchangeOutcome::End;
using CertificateProblem = ExchangeOutcome::CertificateProblem;

/// The most of a reply's header that is read; a longer one is judged by what came before.
constexpr std::size_t headerLimit = 64 * 1024;
/// Read size: one piece of a reply taken from the socket at a time.
constexpr std::size_t readPiece = 16 * 1024;
/// Control bytes turned into spaces, so that a NUL or a stray CR neither cuts a line nor makes
/// a parser refuse it.
std::string printable(std::string_view text) {
    std::string result(text);
    std::ranges::replace_if(
        result, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }, ' ');
    return result;
}

/// Whether `error` is Beast's verdict on the bytes of a reply rather than the socket's.
bool isHttpError(const beast::error_code& error) {
    return error.category() == beast::error_code(http::error::need_more).category();
}

/// Reads a reply's head and nothing more; its body is read by a parser made from this one once
/// the status says which body is wanted.
using HeadParser = http::response_parser<http::empty_body>;

/// Bounds the head that `parser` reads to `limit` bytes.
void limitHead(HeadParser& parser, std::size_t limit) {
    parser.header_limit(static_cast<std::uint32_t>(limit));
    // The body's own parser bounds the body. Not boost::none: Beast 1.74 compares a length with
    // the empty optional and finds every body too long.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

/// The first line of what has arrived, without its line end; none until its LF has come within
/// the header limit.
std::optional<std::string_view> firstLine(std::string_view received) {
    const std::size_t end = received.substr(0, headerLimit).find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view line = received.substr(0, end);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

/// The status code of a status line as Beast reads it, once its control bytes are spaces.
std::optional<unsigned> statusOf(std::string_view statusLine, beast::error_code& error) {
    HeadParser parser;
    limitHead(parser, headerLimit);
    parser.put(net::buffer(printable(statusLine) + "\r\n\r\n"), error);
    if (!parser.is_header_done()) {
        return std::nullopt;
    }
    error = {};
    return parser.get().result_int();
}

/// The header fields of a head that Beast refused as it came, or that never ended: the whole
/// lines that arrived within the header limit, their line ends made CR LF and their control
/// bytes spaces, read by Beast as far as it can.
http::fields fieldsOfBrokenHead(std::string_view received) {
    std::string repaired;
    std::string_view rest = received.substr(0, headerLimit);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        repaired += printable(line) + "\r\n";
    }
    HeadParser parser;
    limitHead(parser, repaired.size() + 2);
    beast::error_code ignored;
    parser.put(net::buffer(repaired + "\r\n"), ignored);
    return std::move(parser.get().base());
}

/// Bounds the body that `parser` reads next to `largest` bytes; an error when the reply already
/// announces more.
template <class Parser> beast::error_code limitBody(Parser& parser, std::uint64_t largest) {
    parser.body_limit(largest);
    parser.eager(true);
    if (parser.content_length().value_or(0) > largest) {
        return http::error::body_limit;
    }
    return {};
}

/// What the player can do about a certificate that failed with OpenSSL's `verifyResult`.
CertificateProblem problemOf(long verifyResult) {
    switch (verifyResult) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return CertificateProblem::wrongHost;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CertificateProblem::outOfDate;
    default:
        return CertificateProblem::untrusted;
    }
}

/// Whether `host` is an IPv4 or IPv6 address rather than a name.
bool isAddressLiteral(const std::string& host) {
    beast::error_code error;
    net::ip::make_address(host, error);
    return !error;
}

/// One exchange: connect, send, read the reply, report. Lives until its coroutine ends.
class Exchange {
public:
    Exchange(net::io_context& io, HttpRequest request, ExchangeLimits limits, BodyLimit bodyLimit,
             HttpTransport::Done done)
        : resolver(io), stream(io), request(std::move(request)), limits(limits),
          bodyLimit(bodyLimit), done(std::move(done)), wholeDeadline(Clock::now() + limits.whole) {}

    net::awaitable<void> run(std::string host, std::uint16_t port) {
        // One await a statement: GCC 12 miscompiles an await inside a && condition.
        bool going = co_await connect(host, port);
        if (going) {
            going = co_await send();
        }
        if (going) {
            co_await readReplies();
        }
        stream.socket().close(ignored);
        if (!abandoned) {
            done(std::move(outcome));
        }
    }

    /// Makes the exchange an https one: TLS with `context`'s settings over the connection.
    void secure(net::ssl::context& context) { tls.emplace(stream, context); }

    /// Ends the exchange at once: what it awaits fails, and nothing is reported.
    void abandon() {
        abandoned = true;
        resolver.cancel();
        stream.close();
    }

private:
    net::awaitable<bool> connect(const std::string& host, std::uint16_t port) {
        // One limit for resolving and connecting together. The resolver has no deadline of its
        // own: a timer cancels it.
        const Clock::time_point connectDeadline = Clock::now() + limits.connect;
        net::steady_timer resolveLimit(resolver.get_executor(), connectDeadline);
        resolveLimit.async_wait([this](beast::error_code error) {
            if (!error) {
                resolver.cancel();
            }
        });
        beast::error_code error;
        const auto endpoints = co_await resolver.async_resolve(
            host, std::to_string(port), net::redirect_error(net::use_awaitable, error));
        resolveLimit.cancel();
        if (error == net::error::operation_aborted) {
            error = timedOut();
        } else if (error) {
            outcome.hostNotFound = true;
        }
        if (!error) {
            stream.expires_at(connectDeadline);
            co_await stream.async_connect(endpoints,
                                          net::redirect_error(net::use_awaitable, error));
        }
        if (!succeeded(error) || !tls) {
            co_return !error;
        }
        co_return co_await handshake(host);
    }

    /// The server proves that it is `host` before a byte of the request goes out: a certificate
    /// that the system's certificate authorities vouch for, naming `host`. Within the time of
    /// connecting, set before.
    net::awaitable<bool> handshake(const std::string& host) {
        SSL* const connection = tls->native_handle();
        // The name goes in the handshake too (SNI): a server of many names shows this one's
        // certificate. An address may not go there, and is checked as an address.
        const bool hostSet =
            isAddressLiteral(host)
                ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(connection), host.c_str()) == 1
                : SSL_set_tlsext_host_name(connection, host.c_str()) == 1 &&
                      SSL_set1_host(connection, host.c_str()) == 1;
        // Without the host to check, any certificate would do: nothing is sent then.
        if (!hostSet) {
            co_return succeeded(net::error::invalid_argument);
        }
        beast::error_code error;
        co_await tls->async_handshake(net::ssl::stream_base::client,
                                      net::redirect_error(net::use_awaitable, error));
        if (const long verifyResult = SSL_get_verify_result(connection);
            error && verifyResult != X509_V_OK) {
            outcome.end = End::certificateRefused;
            outcome.certificateProblem = problemOf(verifyResult);
            co_return false;
        }
        co_return succeeded(error);
    }

    net::awaitable<bool> send() {
        beast::error_code error;
        stream.expires_at(wholeDeadline);
        if (tls) {
            co_await http::async_write(*tls, request,
                                       net::redirect_error(net::use_awaitable, error));
        } else {
            co_await http::async_write(stream, request,
                                       net::redirect_error(net::use_awaitable, error));
        }
        co_return succeeded(error);
    }

    /// Interim replies first, then the final one.
    net::awaitable<void> readReplies() {
        for (;;) {
            HeadParser parser;
            limitHead(parser, headerLimit);
            const beast::error_code error = co_await receiveHead(parser);
            const std::optional<std::string_view> statusLine = firstLine(received);
            if (!statusLine) {
                outcome.end = noStatusLine(error);
                co_return;
            }
            outcome.statusLine = *statusLine;
            if (error) {
                judgeBrokenHead(error);
                co_return;
            }
            const http::response_header<>& head = parser.get();
            outcome.status = head.result_int();
            keepCookies(head);
            received.erase(0, headSize);
            if (outcome.status == 100) {
                continue;
            }
            if (outcome.status / 100 == 2 && !pointsElsewhere(head)) {
                outcome.end = End::success;
                if (bodyLimit) {
                    keepFields(head);
                    co_await readSuccessBody(parser, *bodyLimit);
                }
                co_return;
            }
            // The status is what a failure reports: its body is not waited for.
            outcome.end = End::failureReply;
            keepFields(head);
            co_return;
        }
    }

    /// Reads until Beast has the whole head of the next reply, or says why it has not: the head
    /// is no HTTP, it passes the header limit, the reply ended or the time ran out. `headSize`
    /// is then the bytes of `received` that the head takes up.
    net::awaitable<beast::error_code> receiveHead(HeadParser& parser) {
        headSize = 0;
        for (;;) {
            beast::error_code error;
            // Beast takes a head's whole lines as they come and wants only the rest again: given
            // the status line twice, it reads it as a field and refuses the head.
            headSize += parser.put(
                net::buffer(received.data() + headSize, received.size() - headSize), error);
            if (error != http::error::need_more) {
                co_return error;
            }
            // Beast bounds only what it is given at once; the whole head is bounded here.
            if (received.size() >= headerLimit) {
                co_return http::error::header_limit;
            }
            if (error = co_await receive(wholeDeadline); error) {
                co_return error;
            }
        }
    }

    /// A head that Beast refused as it came, or that did not end: it is judged by its status
    /// line alone, since the server stored the result once it wrote that line, and keeps the
    /// cookies of its lines as far as they can be read. No body follows such a head.
    void judgeBrokenHead(const beast::error_code& error) {
        beast::error_code statusError;
        const std::optional<unsigned> status = statusOf(outcome.statusLine, statusError);
        if (!status) {
            outcome.end = End::notHttp;
            outcome.parseError = statusError.message();
            return;
        }
        outcome.status = *status;
        const http::fields head = fieldsOfBrokenHead(received);
        keepCookies(head);
        keepFields(head);
        if (outcome.status / 100 != 2 || pointsElsewhere(head)) {
            outcome.end = End::failureReply;
        } else if (bodyLimit) {
            outcome.end = End::notHttp;
            outcome.parseError = isHttpError(error) ? error.message() : "the header did not end";
        } else {
            outcome.end = End::success;
        }
    }

    /// A success is one once its whole body has come, within the limits of size and time.
    net::awaitable<void> readSuccessBody(HeadParser& head, std::size_t largest) {
        http::response_parser<http::string_body> parser(std::move(head));
        beast::error_code error = limitBody(parser, largest);
        if (!error) {
            error = co_await readBody(parser);
        }
        if (!error) {
            outcome.body = std::move(parser.get().body());
        } else if (error == http::error::body_limit) {
            outcome.end = End::bodyTooLarge;
        } else if (isHttpError(error)) {
            outcome.end = End::notHttp;
            outcome.parseError = error.message();
        } else {
            outcome.end =
                error == beast::error::timeout ? End::replyTimedOut : socketFailure(error);
        }
    }

    /// Feeds `parser` what has come and what comes next, within the exchange's time, until the
    /// body has ended or an error says why not.
    template <class Parser> net::awaitable<beast::error_code> readBody(Parser& parser) {
        for (;;) {
            beast::error_code error;
            while (!received.empty() && !parser.is_done()) {
                const std::size_t used = parser.put(net::buffer(received), error);
                received.erase(0, used);
                if (error == http::error::need_more) {
                    error = {};
                    break;
                }
                if (error) {
                    co_return error;
                }
                if (used == 0) {
                    // A parser that takes nothing more would let `received` grow without end.
                    co_return http::error::need_more;
                }
            }
            if (parser.is_done()) {
                co_return beast::error_code{};
            }
            error = co_await receive(wholeDeadline);
            if (error == net::error::eof) {
                parser.put_eof(error);
                co_return error;
            }
            if (error) {
                co_return error;
            }
        }
    }

    /// Appends what arrives next to `received`.
    net::awaitable<beast::error_code> receive(Clock::time_point deadline) {
        std::array<char, readPiece> piece;
        beast::error_code error;
        stream.expires_at(deadline);
        // Over TLS a close without TLS's own closing message reads as a truncated stream, not as
        // an end: a page or a reply cut short by someone on the way is not taken for whole.
        std::size_t count = 0;
        if (tls) {
            count = co_await tls->async_read_some(net::buffer(piece),
                                                  net::redirect_error(net::use_awaitable, error));
        } else {
            count = co_await stream.async_read_some(net::buffer(piece),
                                                    net::redirect_error(net::use_awaitable, error));
        }
        received.append(piece.data(), count);
        co_return error;
    }

    void keepCookies(const http::fields& head) {
        for (const auto& field : head) {
            if (field.name() == http::field::set_cookie ||
                field.name() == http::field::set_cookie2) {
                outcome.cookieLines.emplace_back(field.value());
            }
        }
    }

    void keepFields(const http::fields& head) {
        for (const auto& field : head) {
            outcome.fields.emplace_back(field.name_string(), field.value());
        }
    }

    /// A redirect is never followed; a Location header marks one whatever the status.
    static bool pointsElsewhere(const http::fields& head) {
        const auto location = head.find(http::field::location);
        return location != head.end() && !location->value().empty();
    }

    /// How a reply ended that never brought a whole status line.
    End noStatusLine(const beast::error_code& error) {
        if (isHttpError(error)) {
            outcome.parseError = "no status line in the first 64 KiB";
            return End::notHttp;
        }
        if (error == beast::error::timeout) {
            return End::replyTimedOut;
        }
        return error == net::error::eof ? End::closedBeforeStatus : socketFailure(error);
    }

    static beast::error_code timedOut() {
        return beast::error_code(ETIMEDOUT, boost::system::system_category());
    }

    End socketFailure(beast::error_code error) {
        if (error == beast::error::timeout) {
            error = timedOut();
        }
        outcome.socketError = error.value();
        outcome.socketErrorText = error.message();
        return End::socketFailure;
    }

    bool succeeded(const beast::error_code& error) {
        if (error) {
            outcome.end = socketFailure(error);
        }
        return !error;
    }

    tcp::resolver resolver;
    beast::tcp_stream stream;
    /// TLS over `stream` for an https server; none for a plain one.
    std::optional<beast::ssl_stream<beast::tcp_stream&>> tls;
    HttpRequest request;
    ExchangeLimits limits;
    BodyLimit bodyLimit;
    HttpTransport::Done done;
    Clock::time_point wholeDeadline;
    /// Bytes received and not yet taken by a reply.
    std::string received;
    /// The bytes of `received` that the head of the reply being read takes up.
    std::size_t headSize = 0;
    ExchangeOutcome outcome;
    beast::error_code ignored;
    bool abandoned = false;
};

} // namespace

HttpTransport::HttpTransport()
    : keepRunning(net::make_work_guard(io)), worker([this] { io.run(); }) {}

HttpTransport::~HttpTransport() {
    io.stop();
    worker.join();
}

net::ssl::context& HttpTransport::tlsContext() {
    if (!tls) {
        tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
        tls->set_verify_mode(net::ssl::verify_peer);
        // The system's store (ca-certificates), or the file and folder that SSL_CERT_FILE and
        // SSL_CERT_DIR name.
        tls->set_default_verify_paths();
    }
    return *tls;
}

ExchangeToken HttpTransport::exchange(std::string host, std::uint16_t port, Scheme scheme,
                                      HttpRequest request, ExchangeLimits limits, BodyLimit body,
                                      Done done) {
    auto exchange =
        std::make_shared<Exchange>(io, std::move(request), limits, body, std::move(done));
    // The coroutine's first step runs on the transport's thread, which alone makes and uses the
    // TLS settings.
    net::co_spawn(
        io,
        [this, exchange, host = std::move(host), port, scheme]() {
            if (scheme == Scheme::https) {
                exchange->secure(tlsContext());
            }
            return exchange->run(host, port);
        },
        net::detached);
    return exchange;
}

void HttpTransport::abandon(ExchangeToken token) {
    // Only the transport's thread touches an exchange, and it may have ended meanwhile.
    net::post(io, [token = std::move(token)] {
        if (const std::shared_ptr<void> exchange = token.lock()) {
            static_cast<Exchange*>(exchange.get())->abandon();
        }
    });
}

} // namespace vintor
