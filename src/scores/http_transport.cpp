#include "http_transport.h"

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>
#include <limits>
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

/// The most of a reply's header that is read; a longer one is judged by what came before.
constexpr std::size_t headerLimit = 64 * 1024;
/// Read size: one piece of a reply taken from the socket at a time.
constexpr std::size_t readPiece = 16 * 1024;
/// The most of a failure reply's body that is read before the connection is closed: its status
/// line is all that is reported, and a long body would only cost time.
constexpr std::uint64_t failureBodyLimit = 64 * 1024;

/// A reply body that is thrown away as it arrives, so that a large or endless body costs no
/// memory.
struct DiscardedBody {
    struct value_type {};

    struct reader {
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type&) {}
        void init(const boost::optional<std::uint64_t>&, beast::error_code& error) { error = {}; }
        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, beast::error_code& error) {
            error = {};
            return net::buffer_size(buffers);
        }
        void finish(beast::error_code& error) { error = {}; }
    };
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// Control bytes turned into spaces, so that a NUL or a stray CR neither cuts a line nor makes
/// a parser refuse it.
std::string printable(std::string_view text) {
    std::string result(text);
    std::ranges::replace_if(
        result, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }, ' ');
    return result;
}

/// One header field line as received.
struct Field {
    std::string_view name;
    std::string_view value;
};

/// The lines of a reply header as far as they were received whole: a status line and fields,
/// with CR LF or bare LF line ends.
struct ReplyHead {
    std::string_view statusLine;
    std::vector<Field> fields;
    /// Bytes of the received data that the head takes up, its empty line included.
    std::size_t size = 0;
    /// Whether the empty line that ends the header has arrived.
    bool complete = false;
};

/// Splits what has arrived into the head's lines, up to the empty line or the header limit.
ReplyHead splitHead(std::string_view received) {
    ReplyHead head;
    const std::string_view bounded = received.substr(0, headerLimit);
    std::size_t start = 0;
    for (std::size_t end; (end = bounded.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        std::string_view line = bounded.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        head.size = end + 1;
        if (start == 0) {
            head.statusLine = line;
        } else if (line.empty()) {
            head.complete = true;
            return head;
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            head.fields.push_back(
                {trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
        }
    }
    return head;
}

/// The status code of a status line as Beast reads it, once its control bytes are spaces.
std::optional<unsigned> statusOf(std::string_view statusLine, beast::error_code& error) {
    http::response_parser<http::empty_body> parser;
    const std::string text = printable(statusLine) + "\r\n\r\n";
    parser.put(net::buffer(text), error);
    if (!parser.is_header_done()) {
        return std::nullopt;
    }
    error = {};
    return parser.get().result_int();
}

bool isToken(std::string_view name) {
    constexpr std::string_view tokenSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::ranges::all_of(name, [&](unsigned char c) {
        return std::isalnum(c) || tokenSymbols.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

/// Gets `parser` ready for a reply's body after `head`, by giving it the head written the way
/// Beast reads it, and takes at most `bodyLimit` bytes of body; an error when even that head
/// cannot be read, or it announces a longer body.
template <class Parser>
beast::error_code readyForBody(Parser& parser, const ReplyHead& head, unsigned status,
                               std::uint64_t bodyLimit) {
    std::string normalized = "HTTP/1.1 " + std::to_string(status) + " -\r\n";
    for (const Field& field : head.fields) {
        if (isToken(field.name)) {
            normalized += std::string(field.name) + ": " + printable(field.value) + "\r\n";
        }
    }
    normalized += "\r\n";
    parser.header_limit(std::numeric_limits<std::uint32_t>::max());
    parser.body_limit(bodyLimit);
    parser.eager(true);
    beast::error_code error;
    parser.put(net::buffer(normalized), error);
    if (!error && !parser.is_header_done()) {
        error = http::error::need_more;
    }
    return error;
}

/// One exchange: connect, send, read the reply, report. Lives until its coroutine ends.
class Exchange {
public:
    Exchange(net::io_context& io, HttpRequest request, ExchangeLimits limits, BodyLimit bodyLimit,
             HttpTransport::Done done)
        : resolver(io), stream(io), request(std::move(request)), limits(limits),
          bodyLimit(bodyLimit), done(std::move(done)),
          wholeDeadline(Clock::now() + limits.whole) {}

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
        done(std::move(outcome));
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
        }
        if (!error) {
            stream.expires_at(connectDeadline);
            co_await stream.async_connect(endpoints,
                                          net::redirect_error(net::use_awaitable, error));
        }
        co_return succeeded(error);
    }

    net::awaitable<bool> send() {
        beast::error_code error;
        stream.expires_at(wholeDeadline);
        co_await http::async_write(stream, request, net::redirect_error(net::use_awaitable, error));
        co_return succeeded(error);
    }

    /// Interim replies first, then the final one.
    net::awaitable<void> readReplies() {
        for (;;) {
            const beast::error_code error = co_await receiveHead();
            const ReplyHead head = splitHead(received);
            keepCookies(head);
            if (head.size == 0) {
                outcome.end = noStatusLine(error);
                co_return;
            }
            outcome.statusLine = head.statusLine;
            beast::error_code parseError;
            const std::optional<unsigned> status = statusOf(head.statusLine, parseError);
            if (!status) {
                outcome.end = End::notHttp;
                outcome.parseError = parseError.message();
                co_return;
            }
            if (*status == 100 && head.complete) {
                received.erase(0, head.size);
                continue;
            }
            if (*status / 100 == 2 && !pointsElsewhere(head)) {
                outcome.end = End::success;
                if (bodyLimit) {
                    keepFields(head);
                    co_await readSuccessBody(head, *status, *bodyLimit);
                }
                co_return;
            }
            outcome.end = End::failureReply;
            keepFields(head);
            if (head.complete) {
                co_await drainFailureBody(head, *status);
            }
            co_return;
        }
    }

    /// Reads until a whole head has arrived, the header limit is reached, or the reply ends.
    net::awaitable<beast::error_code> receiveHead() {
        for (;;) {
            const ReplyHead head = splitHead(received);
            if (head.complete || received.size() >= headerLimit) {
                co_return beast::error_code{};
            }
            if (const beast::error_code error = co_await receive(wholeDeadline)) {
                co_return error;
            }
        }
    }

    /// A failure only delays its report until its body is read, up to a small bound; a slow
    /// body is a timeout.
    net::awaitable<void> drainFailureBody(const ReplyHead& head, unsigned status) {
        http::response_parser<DiscardedBody> parser;
        if (readyForBody(parser, head, status, failureBodyLimit)) {
            co_return;
        }
        received.erase(0, head.size);
        const beast::error_code error = co_await readBody(parser, limits.failureBodyPiece);
        if (error == beast::error::timeout) {
            outcome.end = End::failureBodyTimedOut;
        }
    }

    /// A success is one once its whole body has come, within the limits of size and time.
    net::awaitable<void> readSuccessBody(const ReplyHead& head, unsigned status,
                                         std::size_t largest) {
        if (!head.complete) {
            outcome.end = End::notHttp;
            outcome.parseError = "the header does not end within 64 KiB";
            co_return;
        }
        http::response_parser<http::string_body> parser;
        beast::error_code error = readyForBody(parser, head, status, largest);
        if (!error) {
            received.erase(0, head.size);
            error = co_await readBody(parser, limits.whole);
        }
        if (!error) {
            outcome.body = std::move(parser.get().body());
        } else if (error == http::error::body_limit) {
            outcome.end = End::bodyTooLarge;
        } else if (error.category() == beast::error_code(http::error::need_more).category()) {
            outcome.end = End::notHttp;
            outcome.parseError = error.message();
        } else {
            outcome.end = error == beast::error::timeout ? End::replyTimedOut : socketFailure(error);
        }
    }

    /// Feeds `parser` what has come and what comes next, each piece within `piece` and all of it
    /// within the exchange's time, until the body has ended or an error says why not.
    template <class Parser>
    net::awaitable<beast::error_code> readBody(Parser& parser, std::chrono::milliseconds piece) {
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
            error = co_await receive(std::min(Clock::now() + piece, wholeDeadline));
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
        const std::size_t count = co_await stream.async_read_some(
            net::buffer(piece), net::redirect_error(net::use_awaitable, error));
        received.append(piece.data(), count);
        co_return error;
    }

    void keepCookies(const ReplyHead& head) {
        for (const Field& field : head.fields) {
            if (equalsIgnoringCase(field.name, "Set-Cookie") ||
                equalsIgnoringCase(field.name, "Set-Cookie2")) {
                outcome.cookieLines.emplace_back(field.value);
            }
        }
    }

    void keepFields(const ReplyHead& head) {
        for (const Field& field : head.fields) {
            outcome.fields.emplace_back(field.name, field.value);
        }
    }

    /// A redirect is never followed; a Location header marks one whatever the status.
    static bool pointsElsewhere(const ReplyHead& head) {
        return std::ranges::any_of(head.fields, [](const Field& field) {
            return equalsIgnoringCase(field.name, "Location") && !field.value.empty();
        });
    }

    /// How a reply ended that never brought a whole status line.
    End noStatusLine(const beast::error_code& error) {
        if (!error) {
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
    HttpRequest request;
    ExchangeLimits limits;
    BodyLimit bodyLimit;
    HttpTransport::Done done;
    Clock::time_point wholeDeadline;
    /// Bytes received and not yet taken by a reply.
    std::string received;
    ExchangeOutcome outcome;
    beast::error_code ignored;
};

} // namespace

HttpTransport::HttpTransport()
    : keepRunning(net::make_work_guard(io)), worker([this] { io.run(); }) {}

HttpTransport::~HttpTransport() {
    io.stop();
    worker.join();
}

void HttpTransport::exchange(std::string host, std::uint16_t port, HttpRequest request,
                             ExchangeLimits limits, BodyLimit body, Done done) {
    auto exchange =
        std::make_shared<Exchange>(io, std::move(request), limits, body, std::move(done));
    net::co_spawn(
        io, [exchange, host = std::move(host), port]() { return exchange->run(host, port); },
        net::detached);
}

} // namespace vintor
