/*
 * Accepts TLS clients on a free loopback port and exchanges their decrypted bytes with a plain
 * server. Everything runs as coroutines on one io_context driven by one thread, so nothing needs a
 * lock. The accept loop starts a coroutine per client, which completes the handshake, connects to
 * the plain server and then starts two copy loops, one for each direction, that jointly own both
 * sockets.
 */
#include "loopback_tls_front.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <memory>

namespace vintor::testing {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

/// One client's connection and the front's own to the plain server.
struct Relay {
    net::ssl::stream<tcp::socket> client;
    tcp::socket backend;
};

/// Copies what arrives from `from` to `to` until either side ends.
template <class From, class To> net::awaitable<void> copy(From& from, To& to) {
    // Lives in the coroutine's frame, so it stays valid while a read or write is suspended.
    std::array<char, 16 * 1024> piece{};
    for (;;) {
        error_code error;
        const std::size_t count = co_await from.async_read_some(
            net::buffer(piece), net::redirect_error(net::use_awaitable, error));
        // The ordinary end of the stream arrives as an error too.
        if (error) {
            co_return;
        }
        // Sends all `count` bytes before the next read, so a slow receiver holds back the sender
        // and `piece` is never overwritten while in use.
        co_await net::async_write(to, net::buffer(piece.data(), count),
                                  net::redirect_error(net::use_awaitable, error));
        if (error) {
            co_return;
        }
    }
}

/// Each direction ends by ending its sending side only, so that the other one still delivers
/// what is on its way; the sockets close when both are done.
net::awaitable<void> relayRequests(std::shared_ptr<Relay> relay) {
    // The shared pointer is taken by value: each direction keeps both sockets alive until it has
    // finished.
    co_await copy(relay->client, relay->backend);
    error_code ignored;
    relay->backend.shutdown(tcp::socket::shutdown_send, ignored);
}

net::awaitable<void> relayReplies(std::shared_ptr<Relay> relay) {
    co_await copy(relay->backend, relay->client);
    error_code ignored;
    relay->client.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
}

net::awaitable<void> serve(tcp::socket socket, net::ssl::context& tls, std::uint16_t backendPort) {
    // Fetched before the socket is moved away below.
    const auto executor = socket.get_executor();
    auto relay = std::make_shared<Relay>(Relay{{std::move(socket), tls}, tcp::socket(executor)});
    error_code error;
    // The handshake comes before the connection to the plain server, so a client that fails it
    // causes no connection there. Returning drops the only owner of the relay, which closes the
    // sockets.
    co_await relay->client.async_handshake(net::ssl::stream_base::server,
                                           net::redirect_error(net::use_awaitable, error));
    if (error) {
        co_return;
    }
    co_await relay->backend.async_connect({net::ip::address_v4::loopback(), backendPort},
                                          net::redirect_error(net::use_awaitable, error));
    if (error) {
        co_return;
    }
    net::co_spawn(executor, relayRequests(relay), net::detached);
    net::co_spawn(executor, relayReplies(relay), net::detached);
}

net::awaitable<void> acceptAll(tcp::acceptor& acceptor, net::ssl::context& tls,
                               std::uint16_t backendPort) {
    for (;;) {
        error_code error;
        tcp::socket socket =
            co_await acceptor.async_accept(net::redirect_error(net::use_awaitable, error));
        // A failed accept ends the loop for good; clients already being relayed carry on.
        if (error) {
            co_return;
        }
        // Spawned rather than awaited, so a slow handshake does not keep the next client waiting.
        net::co_spawn(acceptor.get_executor(), serve(std::move(socket), tls, backendPort),
                      net::detached);
    }
}

} // namespace

// Port 0 lets the system choose. The acceptor is listening once constructed, so its real port can
// be read here; this relies on `io`, `acceptor` and `listeningPort` being declared in that order.
LoopbackTlsFront::LoopbackTlsFront(const IssuedCertificate& certificate, std::uint16_t backendPort)
    : tls(net::ssl::context::tls_server), acceptor(io, {net::ip::address_v4::loopback(), 0}),
      backendPort(backendPort), listeningPort(acceptor.local_endpoint().port()) {
    tls.use_certificate_chain(net::buffer(certificate.certificate));
    tls.use_private_key(net::buffer(certificate.key), net::ssl::context::pem);
    // Spawned before the thread starts, because run() returns at once when there is no work.
    net::co_spawn(io, acceptAll(acceptor, tls, backendPort), net::detached);
    worker = std::thread([this] { io.run(); });
}

LoopbackTlsFront::~LoopbackTlsFront() {
    // Pending operations are abandoned, not finished. run() then returns, and the join keeps the
    // thread from using members that are being destroyed.
    io.stop();
    worker.join();
}

} // namespace vintor::testing
