#pragma once

#include "score_service.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace vintor::server {

/// What one client may cost the server.
struct ConnectionLimits {
    /// Request line and header fields together.
    std::size_t headerBytes = 8 * 1024;
    std::size_t targetBytes = 2 * 1024;
    /// A whole request must arrive within this, and a kept-alive connection is closed when no
    /// request starts within it; a reply must be taken within it too.
    std::chrono::milliseconds timeout{10'000};
    /// Connections past this many are closed as soon as they are accepted.
    int connections = 1024;
};

/// The HTTP/1.1 front of the score service: Beast sessions on the threads that run `context`.
/// The context must outlive this server and everything that may still answer into it (the
/// store's writer), so that replies queued at shutdown are dropped, not run.
class HttpServer {
public:
    HttpServer(boost::asio::io_context& context, ScoreService& service,
               const boost::asio::ip::tcp::endpoint& endpoint, ConnectionLimits limits = {});
    /// Stops the threads and closes the listening socket.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// The address actually listened on (port 0 asks the system for a free port).
    boost::asio::ip::tcp::endpoint endpoint() const { return acceptor.local_endpoint(); }

    /// Accepts connections and runs the context on `threadCount` threads.
    void start(int threadCount);

private:
    void acceptNext();

    boost::asio::io_context& context;
    ScoreService& service;
    ConnectionLimits limits;
    /// Shared with the sessions, which may outlive the server until the context goes.
    std::shared_ptr<std::atomic<int>> openConnections = std::make_shared<std::atomic<int>>(0);
    boost::asio::ip::tcp::acceptor acceptor;
    std::vector<std::thread> threads;
};

} // namespace vintor::server
