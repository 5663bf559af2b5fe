/*
 * Plays scripted HTTP replies to clients on the loopback interface, with one thread that accepts
 * connections and one more thread for each connection. A connection thread reads one request, then
 * records it and picks its reply under a single hold of the mutex, wakes the waiting test and
 * plays the steps with the mutex free. The script, the routes, the recorded requests and the stop
 * flag are shared under that mutex. Socket waits are cut into short steps so that a thread soon
 * notices the flag the destructor sets before it joins.
 */
#include "loopback_http_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vintor::testing {

namespace {

// The longest wait on a socket before the stop flag is looked at again; sends use it as their
// timeout too.
constexpr auto pollStep = std::chrono::milliseconds(20);

/// The value of the request's Content-Length field, 0 when it has none.
std::size_t contentLength(std::string_view head) {
    // The leading CR LF ties the match to the start of a line, so "X-Content-Length:" is not taken
    // for this field.
    constexpr std::string_view field = "\r\ncontent-length:";
    std::string lower(head);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lower.find(field);
    // stoul skips the space after the colon and stops at the CR: " 12\r\n" gives 12.
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + field.size()));
}

/// Whether the request has arrived up to its empty line and the whole body announced.
bool isWhole(std::string_view request) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        return false;
    }
    // The 4 counts the empty line's own bytes: with headEnd at 50 and a Content-Length of 10, the
    // request is whole at 64 bytes.
    const std::size_t headSize = headEnd + 4;
    return request.size() >= headSize + contentLength(request.substr(0, headSize));
}

/// Waits for the socket to become readable for one poll step.
bool readable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    // A timeout (0) and an error (-1) both count as not readable. A peer that has closed does make
    // the socket readable, so recv gets to report the end.
    return ::poll(&entry, 1, static_cast<int>(pollStep.count())) > 0;
}

} // namespace

LoopbackHttpServer::Reply LoopbackHttpServer::page(const std::string& body,
                                                   const std::string& contentType,
                                                   const std::string& moreFields) {
    // The length is in bytes, not letters: a Cyrillic letter in UTF-8 counts as two.
    return answer("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n" + moreFields +
                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

LoopbackHttpServer::LoopbackHttpServer(std::uint16_t port) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // A fixed port stays usable while connections of an earlier run linger in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // The calls run in this order and stop at the first failure. getsockname overwrites `address`
    // with the bound one, which is how the port the system picked for 0 becomes known.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the loopback test server cannot listen");
    }
    listeningPort = ntohs(address.sin_port);
    // Started last, since the thread uses the listener at once.
    acceptor = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // The lock must be released before the joins: the threads need the mutex to see the flag.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // The acceptor goes first because it alone adds to `connections`; once it has ended, the
    // vector can be walked without a lock. The listener is closed only when nobody polls it.
    acceptor.join();
    for (std::thread& connection : connections) {
        connection.join();
    }
    ::close(listener);
}

std::string LoopbackHttpServer::base() const {
    return "http://127.0.0.1:" + std::to_string(listeningPort);
}

void LoopbackHttpServer::queue(Reply reply) {
    std::lock_guard lock(mutex);
    script.push_back(std::move(reply));
}

void LoopbackHttpServer::route(std::string requestStart, Reply reply) {
    std::lock_guard lock(mutex);
    routes.emplace_back(std::move(requestStart), std::move(reply));
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex);
    return received;
}

std::vector<std::string> LoopbackHttpServer::requestLines() const {
    std::vector<std::string> lines;
    // requests() takes the lock and returns a copy, so this method must not lock the mutex itself.
    for (const std::string& request : requests()) {
        lines.push_back(request.substr(0, request.find("\r\n")));
    }
    return lines;
}

std::string LoopbackHttpServer::resultRequest(const std::string& target,
                                              const std::string& cookies) const {
    return "GET " + target + " HTTP/1.1\r\n" + "Host: 127.0.0.1:" + std::to_string(port()) +
           "\r\n" + "Accept: text/html, */*\r\n" +
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
           (cookies.empty() ? "" : "Cookie: " + cookies + "\r\n") + "\r\n";
}

bool LoopbackHttpServer::waitForRequests(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    // The condition is checked before waiting, so requests that came earlier count; the mutex is
    // free while it waits.
    return arrived.wait_for(lock, timeout, [&] { return received.size() >= count; });
}

void LoopbackHttpServer::serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
        }
        // accept would block on an idle listener and the stop flag would go unseen, so it is
        // called only when a client is there.
        if (!readable(listener)) {
            continue;
        }
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
            // The field is in microseconds: 20 ms becomes 20000.
            const timeval sendTimeout{0, static_cast<suseconds_t>(pollStep.count() * 1000)};
            ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
            connections.emplace_back([this, connection] { answerConnection(connection); });
        }
    }
}

// The caller holds the mutex. Routes are tried in the order they were added and the first match
// wins, without touching `lastReply`.
LoopbackHttpServer::Reply LoopbackHttpServer::replyTo(const std::string& request) {
    for (const auto& [start, reply] : routes) {
        if (request.starts_with(start)) {
            return reply;
        }
    }
    if (!script.empty()) {
        // Kept for repeating: with A and B queued, three unrouted requests get A, B and B.
        lastReply = std::move(script.front());
        script.pop_front();
    }
    // An empty reply taken from the queue also ends here, as a 404.
    if (lastReply.empty()) {
        return answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
    return lastReply;
}

void LoopbackHttpServer::answerConnection(int connection) {
    // One request per connection: read up to the empty line and the body its Content-Length
    // announces, then play the reply.
    std::string request;
    char buffer[4096];
    while (!isWhole(request)) {
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                break;
            }
        }
        if (!readable(connection)) {
            continue;
        }
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // The client closed or the read failed; whatever part has arrived is still recorded and
        // answered.
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    Reply reply;
    {
        std::lock_guard lock(mutex);
        // A client that connected and sent nothing leaves no record and uses up no reply.
        if (request.empty() || stopping) {
            ::close(connection);
            return;
        }
        received.push_back(request);
        // Chosen under the same lock as the recording, so the order of `received` is the order in
        // which replies leave the script.
        reply = replyTo(request);
    }
    arrived.notify_all();
    for (const Step& step : reply) {
        if (!play(connection, step)) {
            break;
        }
    }
    ::close(connection);
}

// Takes the mutex, so it must not be called while holding it.
bool LoopbackHttpServer::isStopping() const {
    std::lock_guard lock(mutex);
    return stopping;
}

bool LoopbackHttpServer::play(int connection, const Step& step) {
    // A client that stops reading must not keep the server from stopping: sends time out
    // (SO_SNDTIMEO) and are tried again until the server stops.
    const auto sent = [this, connection](std::string_view bytes) {
        while (!bytes.empty()) {
            // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
            // test process.
            const ssize_t count = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count > 0) {
                // A send may take only part: if 1000 of 4104 bytes go, the loop carries on with
                // the other 3104.
                bytes.remove_prefix(static_cast<std::size_t>(count));
            } else if ((errno != EAGAIN && errno != EWOULDBLOCK) || isStopping()) {
                return false;
            }
        }
        return true;
    };
    if (const auto* send = std::get_if<Send>(&step)) {
        sent(send->bytes);
    } else if (const auto* pause = std::get_if<Pause>(&step)) {
        // This sleep is not cut short: the destructor waits until it ends.
        std::this_thread::sleep_for(pause->duration);
    } else if (const auto* trickle = std::get_if<Trickle>(&step)) {
        for (std::size_t at = 0; at < trickle->bytes.size() && !isStopping(); ++at) {
            if (!sent(std::string_view(trickle->bytes).substr(at, 1))) {
                return false;
            }
            std::this_thread::sleep_for(trickle->interval);
        }
    } else if (const auto* repeat = std::get_if<Repeat>(&step)) {
        while (!isStopping()) {
            if (!sent(repeat->bytes)) {
                return false;
            }
            std::this_thread::sleep_for(repeat->interval);
        }
    } else {
        // Hang, the one kind left: it does not watch the client, so only stopping ends it.
        while (!isStopping()) {
            std::this_thread::sleep_for(pollStep);
        }
    }
    return true;
}

} // namespace vintor::testing
