#include "http_server.h"

#include "http_status.h"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace vintor::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

using namespace http_status;
constexpr int http11 = 11;

/// One line per request on standard error, written in one call so that lines of the two
/// threads never mix.
void logRequest(const std::string& address, std::string_view method, std::string_view target,
                unsigned status, std::chrono::steady_clock::duration took) {
    const double milliseconds = std::chrono::duration<double, std::milli>(took).count();
    std::string line = address;
    line += ' ';
    line += method;
    line += ' ';
    line += target;
    line += ' ' + std::to_string(status) + ' ';
    std::array<char, 32> duration{};
    const int length = std::snprintf(duration.data(), duration.size(), "%.3f ms\n", milliseconds);
    line.append(duration.data(), static_cast<std::size_t>(length));
    // Nothing sensible is left to do when the log cannot be written.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

/// One client connection: reads requests one after another and answers each in turn.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, ScoreService& service, const ConnectionLimits& limits,
            std::shared_ptr<std::atomic<int>> openConnections)
        : stream(std::move(socket)), service(service), limits(limits),
          openConnections(std::move(openConnections)) {
        beast::error_code ignored;
        address = stream.socket().remote_endpoint(ignored).address().to_string();
    }
    ~Session() { openConnections->fetch_sub(1); }

    void readRequest() {
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(limits.headerBytes));
        parser->body_limit(0);
        stream.expires_after(limits.timeout);
        http::async_read(stream, buffer, *parser,
                         beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

private:
    void onRead(beast::error_code error, std::size_t) {
        started = std::chrono::steady_clock::now();
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::connection_reset || error == asio::error::operation_aborted) {
            closeQuietly();
            return;
        }
        if (error) {
            // Nothing of the request can be trusted; say why and hang up.
            const bool tooLarge = error == http::error::header_limit;
            reply(tooLarge ? headerTooLarge : badRequest,
                  tooLarge ? "request header too large" : "malformed request", "-", "-", false);
            return;
        }
        const http::request<http::empty_body>& request = parser->get();
        const std::string method(request.method_string());
        const std::string target(request.target());
        const bool keepAlive = request.keep_alive();
        version = request.version();
        if (target.size() > limits.targetBytes) {
            reply(uriTooLong, "request target too long", method, "-", false);
            return;
        }
        if (request.method() != http::verb::get) {
            reply(methodNotAllowed, "only GET is served here", method, target, keepAlive);
            return;
        }
        service.answerGet(
            target, address, [self = shared_from_this(), method, target, keepAlive](Reply answer) {
                // Submissions are answered from the writer thread.
                asio::post(self->stream.get_executor(),
                           [self, method, target, keepAlive, answer = std::move(answer)]() mutable {
                               self->send(std::move(answer), method, target, keepAlive);
                           });
            });
    }

    void reply(unsigned status, std::string reason, const std::string& method,
               const std::string& target, bool keepAlive) {
        send(textReply(status, std::move(reason)), method, target, keepAlive);
    }

    void send(Reply answer, const std::string& method, const std::string& target, bool keepAlive) {
        response.emplace(static_cast<http::status>(answer.status), version);
        response->reason(answer.reason);
        response->set(http::field::server, "vintor-scores");
        response->set(http::field::content_type, answer.contentType);
        // No cache may ever replay a submission or keep an old table.
        response->set(http::field::cache_control, "no-store");
        if (answer.status == methodNotAllowed) {
            response->set(http::field::allow, "GET");
        }
        response->body() = std::move(answer.body);
        response->keep_alive(keepAlive);
        response->prepare_payload();
        logRequest(address, method, target, answer.status,
                   std::chrono::steady_clock::now() - started);
        stream.expires_after(limits.timeout);
        http::async_write(stream, *response,
                          beast::bind_front_handler(&Session::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code error, std::size_t) {
        if (error || !response->keep_alive()) {
            closeQuietly();
            return;
        }
        response.reset();
        readRequest();
    }

    void closeQuietly() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.close();
    }

    beast::tcp_stream stream;
    ScoreService& service;
    const ConnectionLimits limits;
    std::shared_ptr<std::atomic<int>> openConnections;
    std::string address;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    std::optional<http::response<http::string_body>> response;
    unsigned version = http11;
    std::chrono::steady_clock::time_point started;
};

} // namespace

HttpServer::HttpServer(asio::io_context& context, ScoreService& service,
                       const tcp::endpoint& endpoint, ConnectionLimits limits)
    : context(context), service(service), limits(limits), acceptor(asio::make_strand(context)) {
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

HttpServer::~HttpServer() {
    context.stop();
    for (std::thread& thread : threads) {
        thread.join();
    }
    beast::error_code ignored;
    acceptor.close(ignored);
}

void HttpServer::start(int threadCount) {
    acceptNext();
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([this] { context.run(); });
    }
}

void HttpServer::acceptNext() {
    acceptor.async_accept(
        asio::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted) {
                return;
            }
            if (!error && openConnections->fetch_add(1) < limits.connections) {
                std::make_shared<Session>(std::move(socket), service, limits, openConnections)
                    ->readRequest();
            } else if (!error) {
                // Over the cap: hang up at once rather than let the queue grow.
                openConnections->fetch_sub(1);
            }
            acceptNext();
        });
}

} // namespace vintor::server
