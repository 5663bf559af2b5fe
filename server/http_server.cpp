#include "http_server.h"

#include "http_status.h"
#include "protocol/score_protocol.h"
#include "proxy_protocol.h"
#include "server_log.h"

#include <algorithm>
#include <array>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/range/iterator_range.hpp>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace vintor::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

class ConnectionCount {
public:
    /// Takes a place for a connection, and one of `address`'s unless `address` is empty (a
    /// trusted proxy's, whose clients are counted as they become known); false when the server
    /// or that address already has all it may have.
    bool take(const std::string& address, const ConnectionLimits& limits) {
        const std::lock_guard guard(lock);
        if (total >= limits.connections || !takeOf(address, limits)) {
            return false;
        }
        ++total;
        return true;
    }

    /// Takes one of `address`'s places for a connection that holds one of the server's.
    bool claim(const std::string& address, const ConnectionLimits& limits) {
        const std::lock_guard guard(lock);
        return takeOf(address, limits);
    }

    /// Gives back a connection's place and the one of `address` it holds, unless that is empty.
    void release(const std::string& address) {
        const std::lock_guard guard(lock);
        --total;
        if (address.empty()) {
            return;
        }
        const auto found = byAddress.find(address);
        if (--found->second == 0) {
            byAddress.erase(found);
        }
    }

private:
    bool takeOf(const std::string& address, const ConnectionLimits& limits) {
        if (address.empty()) {
            return true;
        }
        int& fromAddress = byAddress[address];
        if (fromAddress >= limits.connectionsPerAddress) {
            return false;
        }
        ++fromAddress;
        return true;
    }

    std::mutex lock;
    int total = 0;
    std::map<std::string, int> byAddress;
};

namespace {

using namespace http_status;
constexpr int http11 = 11;
/// Files the server keeps open beside its clients: the listening socket, the database's
/// connections and files, standard streams, with room to spare.
constexpr rlim_t filesOfTheServer = 64;
/// How long accepting rests when the process has no file descriptor left.
constexpr std::chrono::milliseconds outOfDescriptorsPause{100};

/// The client a trusted proxy names in a request's X-Forwarded-For: the last address of the
/// last such field, the one the proxy itself added; empty when there is none or it is no address.
std::string forwardedClient(const http::request<http::string_body>& request) {
    beast::string_view last;
    for (const auto& field : boost::make_iterator_range(request.equal_range("X-Forwarded-For"))) {
        last = field.value();
    }
    const std::size_t comma = last.rfind(',');
    std::string item(comma == beast::string_view::npos ? last : last.substr(comma + 1));
    boost::algorithm::trim(item);
    beast::error_code error;
    const asio::ip::address client = asio::ip::make_address(item, error);
    return error ? std::string() : client.to_string();
}

/// A connection closed unanswered, past the server's cap or its client's: a proxy in front
/// answers its request with 502, so the reason belongs in the log.
void logOverCap(const std::string& client) {
    logRepeated(LogArea::connections, "over cap",
                "vintor-scores: a connection from " + client +
                    " was closed, past the cap of the server or of its address");
}

/// One line per request in the access log.
void logRequest(const std::string& address, std::string_view method, std::string_view target,
                unsigned status, std::chrono::steady_clock::duration took) {
    if (!logging(LogArea::access)) {
        return;
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(took).count();
    std::string line = address;
    line += ' ';
    line += method;
    line += ' ';
    line += target;
    line += ' ' + std::to_string(status) + ' ';
    std::array<char, 32> duration{};
    const int length = std::snprintf(duration.data(), duration.size(), "%.3f ms", milliseconds);
    line.append(duration.data(), static_cast<std::size_t>(length));
    logLine(LogArea::access, line);
}

/// One client connection: reads requests one after another and answers each in turn.
class Session : public std::enable_shared_from_this<Session> {
public:
    /// `counted` is the address whose place the connection holds: the peer's, or empty for a
    /// trusted proxy's.
    Session(ClientSocket socket, std::string peer, std::string counted, ScoreService& service,
            const ConnectionLimits& limits, std::shared_ptr<ConnectionCount> connections,
            std::shared_ptr<BodyBudget> bodies)
        : stream(std::move(socket)), service(service), limits(limits),
          connections(std::move(connections)), bodies(std::move(bodies)), proxied(counted.empty()),
          counted(std::move(counted)), client(std::move(peer)) {}
    ~Session() { connections->release(counted); }

    /// A trusted proxy's connection: its PROXY header first, when it sends one.
    void readProxyBytes() {
        stream.expires_after(limits.timeout);
        stream.async_read_some(
            buffer.prepare(largestProxyHeader - buffer.size()),
            beast::bind_front_handler(&Session::onProxyBytes, shared_from_this()));
    }

    void readRequest() {
        address = client;
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(limits.headerBytes));
        // The most any request may bring, until its header says which request it is.
        parser->body_limit(score_protocol::largestReplay);
        stream.expires_after(limits.timeout);
        http::async_read_header(stream, buffer, *parser,
                                beast::bind_front_handler(&Session::onHeader, shared_from_this()));
    }

private:
    void onProxyBytes(beast::error_code error, std::size_t received) {
        if (error) {
            closeQuietly();
            return;
        }
        buffer.commit(received);
        const auto* bytes = static_cast<const char*>(buffer.data().data());
        const ProxyHeader header = readProxyHeader({bytes, buffer.size()});
        switch (header.state) {
        case ProxyHeader::State::partial:
            readProxyBytes();
            return;
        case ProxyHeader::State::invalid:
            closeQuietly();
            return;
        case ProxyHeader::State::absent:
            break;
        case ProxyHeader::State::complete:
            buffer.consume(header.length);
            if (header.client) {
                // From here on the connection is the client's, and counts as one of theirs.
                const std::string named = header.client->to_string();
                if (!connections->claim(named, limits)) {
                    logOverCap(named);
                    closeQuietly();
                    return;
                }
                counted = client = named;
                proxied = false;
                overTls = header.overTls;
            }
            break;
        }
        readRequest();
    }

    /// The body is read only when the request may have one, and only as much as it may have.
    void onHeader(beast::error_code error, std::size_t) {
        if (error) {
            refuseUnreadable(error);
            return;
        }
        const http::request<http::string_body>& request = parser->get();
        std::string forwarded = proxied ? forwardedClient(request) : std::string();
        address = forwarded.empty() ? client : std::move(forwarded);
        const beast::string_view method = request.method_string();
        const beast::string_view target = request.target();
        const std::size_t allowed =
            bodyLimit({method.data(), method.size()}, {target.data(), target.size()});
        if (parser->content_length().value_or(0) > allowed) {
            started = std::chrono::steady_clock::now();
            reply(payloadTooLarge, "request body too large", std::string(method), "-", false);
            return;
        }
        // A body of unannounced length may grow to the most it is allowed.
        const std::size_t expected = parser->content_length().value_or(allowed);
        std::optional<BodyLease> lease = bodies->take(address, expected);
        if (!lease) {
            started = std::chrono::steady_clock::now();
            send(retryLaterReply(unavailable, "too many request bodies being read, try again later",
                                 retryAfterSeconds),
                 std::string(method), "-", false);
            return;
        }
        bodyLease = std::move(*lease);
        parser->body_limit(allowed);
        http::async_read(stream, buffer, *parser,
                         beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code error, std::size_t) {
        started = std::chrono::steady_clock::now();
        head = false;
        if (error) {
            refuseUnreadable(error);
            return;
        }
        http::request<http::string_body>& request = parser->get();
        const std::string method(request.method_string());
        const std::string target(request.target());
        const bool keepAlive = request.keep_alive();
        version = request.version();
        head = request.method() == http::verb::head;
        if (target.size() > limits.targetBytes) {
            reply(uriTooLong, "request target too long", method, "-", false);
            return;
        }
        if (version >= http11 && request.find(http::field::host) == request.end()) {
            reply(badRequest, "Host header is missing", method, target, false);
            return;
        }
        const beast::string_view cookies = request[http::field::cookie];
        const beast::string_view contentType = request[http::field::content_type];
        const beast::string_view languages = request[http::field::accept_language];
        const beast::string_view ticket = request[beast::string_view(
            score_protocol::ticketField.data(), score_protocol::ticketField.size())];
        const beast::string_view ifNoneMatch = request[http::field::if_none_match];
        Request asked{method,
                      target,
                      {cookies.data(), cookies.size()},
                      {contentType.data(), contentType.size()},
                      {languages.data(), languages.size()},
                      {ticket.data(), ticket.size()},
                      {ifNoneMatch.data(), ifNoneMatch.size()},
                      std::move(request.body()),
                      std::move(bodyLease),
                      address,
                      overTls};
        service.answer(std::move(asked), [self = shared_from_this(), method, target,
                                          keepAlive](Reply answer) {
            // Answers may come from the writer thread, the readers' or the deadline watch;
            // a kept page comes at once, on the session's own loop, and goes out from here.
            asio::dispatch(self->stream.get_executor(),
                           [self, method, target, keepAlive, answer = std::move(answer)]() mutable {
                               self->send(std::move(answer), method, target, keepAlive);
                           });
        });
    }

    /// A request that could not be read whole: nothing of it can be trusted, so the reply says
    /// why and the connection is closed without reading further.
    void refuseUnreadable(const beast::error_code& error) {
        started = std::chrono::steady_clock::now();
        head = false;
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::connection_reset || error == asio::error::operation_aborted) {
            closeQuietly();
            return;
        }
        if (error == http::error::header_limit) {
            reply(headerTooLarge, "request header too large", "-", "-", false);
        } else if (error == http::error::body_limit) {
            reply(payloadTooLarge, "request body too large", "-", "-", false);
        } else {
            reply(badRequest, "malformed request", "-", "-", false);
        }
    }

    void reply(unsigned status, std::string reason, const std::string& method,
               const std::string& target, bool keepAlive) {
        send(textReply(status, std::move(reason)), method, target, keepAlive);
    }

    void send(Reply answer, const std::string& method, const std::string& target, bool keepAlive) {
        releaseBody();
        body = std::move(answer.body);
        keptBody = std::move(answer.keptBody);
        const std::string& content = keptBody ? *keptBody : body;
        response.emplace(static_cast<http::status>(answer.status), version);
        response->reason(answer.reason);
        response->set(http::field::server, "vintor-scores");
        if (!answer.contentType.empty()) {
            response->set(http::field::content_type, answer.contentType);
        }
        response->set(http::field::cache_control, answer.cacheControl);
        for (const auto& [name, value] : answer.fields) {
            response->insert(name, value);
        }
        response->keep_alive(keepAlive);
        // A HEAD gets the length a GET would get, and no body; a 304 has neither, its length
        // being the one the browser holds.
        if (answer.status != notModified) {
            response->content_length(content.size());
        }
        // Beast only reads the body through this pointer.
        response->body().data = head ? nullptr : const_cast<char*>(content.data());
        response->body().size = head ? 0 : content.size();
        response->body().more = false;
        logRequest(address, method, target, answer.status,
                   std::chrono::steady_clock::now() - started);
        stream.expires_after(limits.timeout);
        http::async_write(stream, *response,
                          beast::bind_front_handler(&Session::onWritten, shared_from_this()));
    }

    /// Once the answer is made the request's body is no longer needed here (the service holds
    /// the lease of what it keeps): it is freed and its share of the budget given back before the
    /// answer goes out, so a client that hears it and sends again at once finds the budget back.
    void releaseBody() {
        parser.reset();
        bodyLease = BodyLease();
    }

    void onWritten(beast::error_code error, std::size_t) {
        if (error || !response->keep_alive()) {
            closeQuietly();
            return;
        }
        response.reset();
        keptBody.reset();
        readRequest();
    }

    void closeQuietly() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.close();
    }

    beast::basic_stream<tcp, ClientSocket::executor_type> stream;
    ScoreService& service;
    const ConnectionLimits limits;
    std::shared_ptr<ConnectionCount> connections;
    std::shared_ptr<BodyBudget> bodies;
    /// What this session's request holds of the body budget while it reads the body.
    BodyLease bodyLease;
    /// A trusted proxy's connection that named no client: each request may name its own.
    bool proxied = false;
    /// The address whose place among the connections this one holds; empty for none.
    std::string counted;
    /// The connection's client: the peer, or the one its proxy named.
    std::string client;
    /// The current request's client: the connection's, or the one its proxy named for it.
    std::string address;
    /// Whether the proxy that named the client says the client came over TLS.
    bool overTls = false;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    /// The reply being written, whose body points into `body` or `keptBody`, which hold it
    /// until it is written.
    std::optional<http::response<http::buffer_body>> response;
    std::string body;
    std::shared_ptr<const std::string> keptBody;
    unsigned version = http11;
    bool head = false;
    std::chrono::steady_clock::time_point started;
};

bool outOfFileDescriptors(const beast::error_code& error) {
    return error.category() == boost::system::system_category() &&
           (error.value() == EMFILE || error.value() == ENFILE);
}

} // namespace

int connectionsTheFileLimitAllows() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    const rlim_t usable = files.rlim_cur > 2 * filesOfTheServer ? files.rlim_cur - filesOfTheServer
                                                                : files.rlim_cur / 2;
    return static_cast<int>(std::min<rlim_t>(usable, std::numeric_limits<int>::max()));
}

ClientLoops::ClientLoops(int count) {
    for (int index = 0; index < count; ++index) {
        // One thread runs each loop, which spares it some of its locking.
        loops.push_back(std::make_unique<asio::io_context>(1));
    }
}

HttpServer::HttpServer(ClientLoops& loops, ScoreService& service, const tcp::endpoint& endpoint,
                       ConnectionLimits limits)
    : loops(loops), service(service), limits(limits),
      connections(std::make_shared<ConnectionCount>()),
      bodies(std::make_shared<BodyBudget>(limits.bodyBytesInFlight, limits.bodyBytesPerAddress)),
      acceptor(loops.loop(0)), acceptPause(acceptor.get_executor()) {
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

HttpServer::~HttpServer() {
    for (int index = 0; index < loops.count(); ++index) {
        loops.loop(index).stop();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    beast::error_code ignored;
    acceptor.close(ignored);
}

std::size_t HttpServer::bodyBytesHeld() const {
    return bodies->held();
}

void HttpServer::start() {
    acceptNext();
    for (int index = 0; index < loops.count(); ++index) {
        asio::io_context& loop = loops.loop(index);
        keepRunning.push_back(asio::make_work_guard(loop));
        threads.emplace_back([&loop] { loop.run(); });
    }
}

void HttpServer::acceptNext() {
    // Accepting and its pauses run on the first loop's thread alone.
    asio::io_context& loop = loops.loop(nextLoop);
    nextLoop = (nextLoop + 1) % loops.count();
    acceptor.async_accept(loop, [this](beast::error_code error, ClientSocket socket) {
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (outOfFileDescriptors(error)) {
            pauseAccepting();
            return;
        }
        if (!error) {
            outOfDescriptors = false;
            accepted(std::move(socket));
        }
        acceptNext();
    });
}

void HttpServer::accepted(ClientSocket socket) {
    beast::error_code ignored;
    const asio::ip::address peer = socket.remote_endpoint(ignored).address();
    const bool proxy =
        std::ranges::find(limits.trustedProxies, peer) != limits.trustedProxies.end();
    std::string counted = proxy ? std::string() : peer.to_string();
    if (!connections->take(counted, limits)) {
        // Over a cap: hang up at once rather than let the queue grow.
        logOverCap(peer.to_string());
        return;
    }
    const auto executor = socket.get_executor();
    const auto session =
        std::make_shared<Session>(std::move(socket), peer.to_string(), std::move(counted), service,
                                  limits, connections, bodies);
    // From here on the session lives on its own loop's thread.
    asio::post(executor, [session, proxy] {
        if (proxy) {
            session->readProxyBytes();
        } else {
            session->readRequest();
        }
    });
}

void HttpServer::pauseAccepting() {
    if (!outOfDescriptors) {
        outOfDescriptors = true;
        logLine(LogArea::connections,
                "vintor-scores: out of file descriptors; new connections wait");
    }
    acceptPause.expires_after(outOfDescriptorsPause);
    acceptPause.async_wait([this](beast::error_code error) {
        if (error != asio::error::operation_aborted) {
            acceptNext();
        }
    });
}

} // namespace vintor::server
