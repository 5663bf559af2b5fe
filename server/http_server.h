#pragma once

#include "body_budget.h"
#include "score_service.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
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
    /// Connections from one client address past this many are closed as soon as they are
    /// accepted, so that one client cannot take every place.
    int connectionsPerAddress = 64;
    /// Request bodies being read or kept for their answer (records until their verdict is
    /// stored), in all: a body that would take the total past this is refused at its header, so
    /// that many connections each sending the largest record cannot exhaust the server's memory.
    std::size_t bodyBytesInFlight = 64 * 1024 * 1024;
    /// The same from one client address: an eighth of the whole, so that one address's slow
    /// bodies leave room for everyone else's.
    std::size_t bodyBytesPerAddress = 8 * 1024 * 1024;
    /// Proxies whose word on their client's address is taken: a PROXY protocol header (version
    /// 2) ahead of a connection's first request, else the last address of each request's
    /// X-Forwarded-For. The caps and the rate limit then count the client, and the proxy's own
    /// connections count against the total alone. Every other peer's header is not read as one.
    std::vector<boost::asio::ip::address> trustedProxies{};
};

/// Raises the limit of open files to the most the system allows this process and returns how
/// many client connections fit in it beside the server's own files and database connections.
int connectionsTheFileLimitAllows();

/// The open connections, in all and by client address.
class ConnectionCount;

/// The event loops that serve clients, each run by a thread of its own: a connection stays on
/// one loop, so nothing of a request is locked or handed between threads on its way. They must
/// outlive the server and everything that may still answer into them (the store's writer), so
/// that replies queued at shutdown are dropped, not run.
class ClientLoops {
public:
    explicit ClientLoops(int count);

    int count() const { return static_cast<int>(loops.size()); }
    boost::asio::io_context& loop(int index) { return *loops[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
};

/// A client's connection, all of whose work runs on its loop's thread: the loop's own executor
/// type, not a type-erased one, as every read, write and timer of every request goes through it.
using ClientSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

/// The HTTP/1.1 front of the score service: Beast sessions on the threads that run `loops`,
/// connections handed to them in turn.
class HttpServer {
public:
    HttpServer(ClientLoops& loops, ScoreService& service,
               const boost::asio::ip::tcp::endpoint& endpoint, ConnectionLimits limits = {});
    /// Stops the threads and closes the listening socket.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// The address actually listened on (port 0 asks the system for a free port).
    boost::asio::ip::tcp::endpoint endpoint() const { return acceptor.local_endpoint(); }

    /// The bytes of request bodies the server holds now.
    std::size_t bodyBytesHeld() const;

    /// Accepts connections, and runs each loop on a thread of its own.
    void start();

private:
    void acceptNext();
    void accepted(ClientSocket socket);
    /// Out of file descriptors: says so once and tries again a little later instead of at once.
    void pauseAccepting();

    ClientLoops& loops;
    /// Keep the loops running while they have no connection.
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>
        keepRunning;
    /// The loop the next connection goes to.
    int nextLoop = 0;
    ScoreService& service;
    ConnectionLimits limits;
    /// Shared with the sessions, which may outlive the server until the loops go.
    std::shared_ptr<ConnectionCount> connections;
    std::shared_ptr<BodyBudget> bodies;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer acceptPause;
    /// Set while accepting fails for want of file descriptors, so that it is said only once.
    bool outOfDescriptors = false;
    std::vector<std::thread> threads;
};

} // namespace vintor::server
