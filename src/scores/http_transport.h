#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace boost::asio::ssl {
class context;
} // namespace boost::asio::ssl

namespace vintor {

/// How a connection to a score server is made: plain TCP for a server on the player's own
/// machine or network, TLS for one across the internet, so that names, cookies, tickets and
/// records are not read or changed on the way.
enum class Scheme { http, https };

/// How long one exchange with a server may take, whatever the server does.
struct ExchangeLimits {
    /// Resolving and connecting; running out is the socket layer's "timed out" error.
    std::chrono::milliseconds connect{10'000};
    /// From the start to the end of the reply, however slowly it trickles in.
    std::chrono::milliseconds whole{30'000};
};

/// The most bytes of a success reply's body that are read; none when the body is not waited
/// for, the status line being all that matters.
using BodyLimit = std::optional<std::size_t>;

/// Names an exchange under way, so that it can be abandoned; it holds nothing alive.
using ExchangeToken = std::weak_ptr<void>;

/// A request exactly as it goes on the wire: only the header lines it holds, in its order, and
/// its body when it has one.
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

/// How an exchange ended.
struct ExchangeOutcome {
    enum class End {
        /// A final reply whose status line is 2xx and that names no other place (Location).
        success,
        /// A final reply of any other status, or a 2xx reply that points elsewhere; its body is
        /// not read.
        failureReply,
        /// The peer closed before a whole status line had arrived.
        closedBeforeStatus,
        /// No whole status line within the time limit.
        replyTimedOut,
        /// The first line is not an HTTP status line; `parseError` says why.
        notHttp,
        /// Resolving, connecting, sending or receiving failed; `socketError` says how.
        socketFailure,
        /// A success reply whose body is longer than its BodyLimit.
        bodyTooLarge,
        /// The https server's certificate was not accepted, so nothing was sent;
        /// `certificateProblem` says why.
        certificateRefused,
    };
    /// Why a certificate is not accepted, as far as the player can act on it.
    enum class CertificateProblem {
        /// No certificate authority of the system vouches for it.
        untrusted,
        /// It has expired or is not valid yet (or the player's clock is wrong).
        outOfDate,
        /// It is another server's: it does not name the host asked for.
        wrongHost,
    };
    End end = End::success;
    /// The reply's first line as it came, without its line end; empty when none arrived.
    std::string statusLine;
    /// The status code of that line; 0 when it has none.
    unsigned status = 0;
    /// The system's error when `end` is socketFailure (a connect timeout is ETIMEDOUT).
    int socketError = 0;
    std::string socketErrorText;
    /// Whether the socket failure is that the host's name could not be resolved.
    bool hostNotFound = false;
    /// What is wrong with the first line when `end` is notHttp.
    std::string parseError;
    CertificateProblem certificateProblem = CertificateProblem::untrusted;
    /// Every Set-Cookie and Set-Cookie2 value of every reply header, interim ones included, as
    /// far as the headers could be read.
    std::vector<std::string> cookieLines;
    /// The final reply's header fields as far as they were read, names as they came.
    std::vector<std::pair<std::string, std::string>> fields;
    /// A success reply's body, when a BodyLimit asked for it.
    std::string body;
};

/// The exchanges of one client with score servers, each on a fresh connection, driven by Beast
/// on a thread of its own so that the caller never waits on a peer. Beast's parser reads each
/// reply's head, within 64 KiB, and its body. A head it refuses is still judged by its status
/// line: a 2xx status line is a success whatever follows it (headers cut at 64 KiB, bare LF line
/// ends, control bytes), because the server stored the result once it wrote that line, and the
/// cookies of its lines are kept as far as Beast can read them once line ends and control bytes
/// are mended; only a head Beast takes as it came is followed by a body.
///
/// An https exchange sends nothing before the server has proved, in the TLS handshake, that it is
/// the host asked for: a certificate that a certificate authority of the system's store vouches
/// for and that names that host. The same limits of size and time hold as over plain HTTP, the
/// handshake counting as part of connecting.
class HttpTransport {
public:
    using Done = std::function<void(ExchangeOutcome)>;

    HttpTransport();
    /// Abandons an exchange under way; its `done` is never called.
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    /// Sends `request` to `host`:`port` by `scheme` and calls `done` on the transport's thread
    /// once the exchange has ended, at the latest when `limits.whole` has passed; a success
    /// reply's body is read when `body` has a limit.
    ExchangeToken exchange(std::string host, std::uint16_t port, Scheme scheme, HttpRequest request,
                           ExchangeLimits limits, BodyLimit body, Done done);
    /// Ends the exchange `token` names, if it is still under way; its `done` is never called.
    /// Returns at once.
    void abandon(ExchangeToken token);

private:
    /// The TLS settings of every https exchange, made on the transport's thread by the first
    /// one: reading the system's certificate store takes a while.
    boost::asio::ssl::context& tlsContext();

    /// Touched on the transport's thread alone; none until an https exchange needs it. Made
    /// before the loop and gone after it, as the exchanges the loop holds use it.
    std::unique_ptr<boost::asio::ssl::context> tls;
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning;
    std::thread worker;
};

} // namespace vintor
