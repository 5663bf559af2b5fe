#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace vintor::testing {

/// A scripted HTTP peer on 127.0.0.1 for tests: it records every request exactly as it arrived
/// and answers each one with the next reply of its script, step by step.
class LoopbackHttpServer {
public:
    /// Sends these bytes as they stand.
    struct Send {
        std::string bytes;
    };
    /// Waits before the next step.
    struct Pause {
        std::chrono::milliseconds duration;
    };
    /// Keeps the connection open and silent until the server is destroyed.
    struct Hang {};
    /// Sends these bytes one at a time, `interval` apart.
    struct Trickle {
        std::string bytes;
        std::chrono::milliseconds interval;
    };
    /// Sends these bytes again and again, `interval` apart, until the client goes away or the
    /// server is destroyed.
    struct Repeat {
        std::string bytes;
        std::chrono::milliseconds interval{0};
    };
    using Step = std::variant<Send, Pause, Hang, Trickle, Repeat>;
    /// One reply; the connection is closed after its last step.
    using Reply = std::vector<Step>;

    /// A whole reply in one piece: "HTTP/1.1 200 OK\r\n…".
    static Reply answer(std::string bytes) { return {Send{std::move(bytes)}}; }
    /// The request the game sends for `target` to this loopback peer, line by line as it goes
    /// on the wire, with a Cookie line when `cookies` is not empty.
    std::string resultRequest(const std::string& target, const std::string& cookies = {}) const;

    /// A 200 page with Content-Length, the given Content-Type and `moreFields` ("Name: value\r\n"
    /// lines).
    static Reply page(const std::string& body,
                      const std::string& contentType = "text/html; charset=utf-8",
                      const std::string& moreFields = {});

    /// Listens on `port` of 127.0.0.1, or on a free one when it is 0.
    explicit LoopbackHttpServer(std::uint16_t port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return listeningPort; }
    /// "http://127.0.0.1:<port>"
    std::string base() const;

    /// Queues the reply for the next request that has none; when the queue is empty the last
    /// reply given is repeated, and before any is given the server answers 404.
    void queue(Reply reply);
    /// Answers every request whose first line starts with `requestStart` ("POST /path ") with
    /// `reply`, leaving the queue to the others; such requests are kept with the rest.
    void route(std::string requestStart, Reply reply);
    /// Every request so far, byte for byte, up to and including its empty line and the body
    /// its Content-Length announces.
    std::vector<std::string> requests() const;
    /// The first line of every request so far, without its CR LF.
    std::vector<std::string> requestLines() const;
    /// Waits until `count` requests have arrived or `timeout` runs out; true when they have.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve();
    void answerConnection(int connection);
    /// The reply for `request`: its route's, else the next of the script.
    Reply replyTo(const std::string& request);
    /// Plays one step on `connection`; false once the client has gone away.
    bool play(int connection, const Step& step);
    bool isStopping() const;

    int listener = -1;
    std::uint16_t listeningPort = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::deque<Reply> script;
    Reply lastReply;
    std::vector<std::pair<std::string, Reply>> routes;
    std::vector<std::string> received;
    bool stopping = false;
    std::vector<std::thread> connections;
    std::thread acceptor;
};

} // namespace vintor::testing
