#include "score_client.h"

#include <QByteArray>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStringList>
#include <QUrl>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>
#include <limits>

namespace vintor {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using ReplyHeader = http::response_header<>;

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

using ReplyParser = http::response_parser<DiscardedBody>;

/// Read size: one piece of a reply taken from the socket at a time.
constexpr std::size_t readPiece = 16 * 1024;

ScoreRequestError socketError(const beast::error_code& error) {
    return ScoreRequestError("Socket Error # " + std::to_string(error.value()) + "\n" +
                             error.message());
}

ScoreRequestError timedOut() {
    return socketError(beast::error_code(ETIMEDOUT, boost::system::system_category()));
}

/// "host" or "host:port" as the Host line names the server: its base address without the scheme.
std::string hostField(const ScoreServerAddress& server) {
    constexpr std::string_view scheme = "http://";
    return server.base().substr(scheme.size());
}

/// The GET with exactly these lines in this order, and a Cookie line only when `cookieLine` has
/// cookies; Beast writes nothing else.
http::request<http::empty_body> resultRequest(const ScoreServerAddress& server,
                                              const std::string& target,
                                              const std::string& cookieLine) {
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, hostField(server));
    request.set(http::field::accept, "text/html, */*");
    request.set(http::field::user_agent, "Mozilla/3.0 (compatible; Indy Library)");
    if (!cookieLine.empty()) {
        request.set(http::field::cookie, cookieLine);
    }
    return request;
}

/// One connection to the score server, driven on the calling thread. Every step runs the
/// connection's own io_context until it ends, so no step can wait longer than the deadline
/// set for it.
class Connection {
public:
    /// Resolves and connects; throws the socket layer's error, a timed-out one after `patience`.
    Connection(const ScoreServerAddress& server, std::chrono::milliseconds patience) {
        tcp::resolver resolver(io);
        beast::error_code error;
        const auto endpoints = resolver.resolve(server.host, std::to_string(server.port), error);
        if (error) {
            throw socketError(error);
        }
        stream.expires_after(patience);
        error = run([&](auto done) { stream.async_connect(endpoints, done); });
        if (error == beast::error::timeout) {
            throw timedOut();
        }
        if (error) {
            throw socketError(error);
        }
    }

    void send(const http::request<http::empty_body>& request, std::chrono::milliseconds patience) {
        stream.expires_after(patience);
        const beast::error_code error =
            run([&](auto done) { http::async_write(stream, request, done); });
        if (error == beast::error::timeout) {
            throw timedOut();
        }
        if (error) {
            throw socketError(error);
        }
    }

    /// Appends what arrives next to `received`; an error when the wait ran out
    /// (beast::error::timeout), the peer closed (net::error::eof) or the socket failed.
    beast::error_code receive(std::chrono::milliseconds patience) {
        stream.expires_after(patience);
        return run([&](auto done) {
            stream.async_read_some(received.prepare(readPiece),
                                   [this, done](beast::error_code error, std::size_t count) {
                                       received.commit(count);
                                       done(error);
                                   });
        });
    }

    /// Bytes received and not yet taken by a parser.
    beast::flat_buffer received;

private:
    /// Starts one operation with a completion handler that keeps its error, and runs it to its
    /// end or its deadline.
    template <class Start> beast::error_code run(Start start) {
        beast::error_code result;
        start([&result](beast::error_code error, auto&&...) { result = error; });
        io.restart();
        io.run();
        return result;
    }

    net::io_context io;
    beast::tcp_stream stream{io};
};

/// One reply read from a connection: its header first, then its body, which is discarded.
class ReplyReader {
public:
    explicit ReplyReader(Connection& connection) : connection(connection) {
        // Bodies are discarded, so any size will do. Boost 1.74 takes an unset limit for a zero
        // one against a Content-Length, hence the largest limit instead.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        parser.eager(true);
    }

    /// Reads up to the empty line after the header fields.
    beast::error_code readHeader(std::chrono::milliseconds patience) {
        return readUntil([this] { return parser.is_header_done(); }, patience);
    }
    /// Reads the rest of the reply; `patience` bounds the wait for each piece.
    beast::error_code readBody(std::chrono::milliseconds patience) {
        return readUntil([this] { return parser.is_done(); }, patience);
    }

    const ReplyHeader& header() const { return parser.get().base(); }
    /// The reply's first line as it came, without its CR LF.
    const std::string& statusLine() const { return firstLine; }

private:
    template <class Enough>
    beast::error_code readUntil(Enough enough, std::chrono::milliseconds patience) {
        for (;;) {
            if (const beast::error_code error = parseReceived(); error || enough()) {
                return error;
            }
            beast::error_code error = connection.receive(patience);
            if (error == net::error::eof) {
                return finishAtClose(enough);
            }
            if (error) {
                return error;
            }
        }
    }

    /// Hands the parser what has arrived, as far as it takes it.
    beast::error_code parseReceived() {
        beast::error_code error;
        while (connection.received.size() > 0 && !parser.is_done()) {
            keepFirstLine();
            const std::size_t used = parser.put(connection.received.data(), error);
            connection.received.consume(used);
            if (error == http::error::need_more) {
                return {};
            }
            if (error || used == 0) {
                return error;
            }
        }
        return error;
    }

    /// While the header is incomplete the parser takes nothing, so the status line still opens
    /// the received bytes.
    void keepFirstLine() {
        if (parser.is_header_done()) {
            return;
        }
        const auto* bytes = static_cast<const char*>(connection.received.data().data());
        const std::string_view text(bytes, connection.received.size());
        if (const std::size_t end = text.find("\r\n"); end != std::string_view::npos) {
            firstLine = text.substr(0, end);
        }
    }

    /// The peer has closed: a reply read until close is complete, anything else is cut short.
    template <class Enough> beast::error_code finishAtClose(Enough enough) {
        beast::error_code error;
        if (parser.is_header_done()) {
            parser.put_eof(error);
        }
        return !error && enough() ? beast::error_code{} : beast::error_code(net::error::eof);
    }

    Connection& connection;
    ReplyParser parser;
    std::string firstLine;
};

bool isMalformed(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_version).category();
}

/// The text of a request that broke off while its reply was read.
ScoreRequestError brokenReply(const beast::error_code& error, const std::string& firstLine) {
    if (error == beast::error::timeout) {
        return ScoreRequestError("Read Timeout");
    }
    if (error == net::error::eof) {
        return ScoreRequestError("Connection Closed Gracefully.");
    }
    if (isMalformed(error)) {
        return ScoreRequestError(firstLine.empty() ? error.message()
                                                   : firstLine + "\n" + error.message());
    }
    return socketError(error);
}

bool isFailure(const ReplyHeader& reply) {
    // A redirect is never followed; a Location header marks one whatever the status.
    return reply.result_int() / 100 != 2 || !reply[http::field::location].empty();
}

} // namespace

/// The cookies servers have set, in memory for the client's lifetime.
class ScoreClient::Cookies {
public:
    /// Keeps the cookies of the reply's Set-Cookie and Set-Cookie2 lines. The jar normalizes
    /// each against `url`, so a cookie naming no domain belongs to the host asked.
    void store(const ReplyHeader& reply, const QUrl& url) {
        QList<QNetworkCookie> cookies;
        for (const auto& field : reply) {
            if (field.name() == http::field::set_cookie ||
                field.name() == http::field::set_cookie2) {
                cookies += QNetworkCookie::parseCookies(
                    QByteArray(field.value().data(), static_cast<qsizetype>(field.value().size())));
            }
        }
        jar.setCookiesFromUrl(cookies, url);
    }

    /// "a=1; b=2" for the unexpired cookies whose domain and path fit `url`; empty when none.
    std::string header(const QUrl& url) const {
        QList<QByteArray> pairs;
        for (const QNetworkCookie& cookie : jar.cookiesForUrl(url)) {
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        }
        return pairs.join("; ").toStdString();
    }

private:
    QNetworkCookieJar jar;
};

ScoreClient::ScoreClient(RequestLimits limits)
    : limits(limits), cookies(std::make_unique<Cookies>()) {}

ScoreClient::~ScoreClient() = default;

void ScoreClient::get(const ScoreServerAddress& server, const std::string& target) {
    const QUrl url(QString::fromStdString(server.base() + target), QUrl::TolerantMode);

    Connection connection(server, limits.connect);
    // The request fits the socket's buffer at once; the limit only guards a peer that stops
    // taking bytes altogether.
    connection.send(resultRequest(server, target, cookies->header(url)), limits.connect);
    for (;;) {
        ReplyReader reply(connection);
        if (const beast::error_code error = reply.readHeader(limits.replyProgress)) {
            throw brokenReply(error, reply.statusLine());
        }
        cookies->store(reply.header(), url);
        if (reply.header().result() == http::status::continue_) {
            continue;
        }
        if (!isFailure(reply.header())) {
            if (const beast::error_code error = reply.readBody(limits.replyProgress)) {
                throw brokenReply(error, reply.statusLine());
            }
            return;
        }
        // The body of a failure only delays its report; a slow one turns it into a timeout.
        if (reply.readBody(limits.failureBody) == beast::error::timeout) {
            throw ScoreRequestError("Read Timeout");
        }
        throw ScoreRequestError(reply.statusLine());
    }
}

} // namespace vintor
