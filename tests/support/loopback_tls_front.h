#pragma once

#include "test_certificates.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <thread>

namespace vintor::testing {

/// TLS in front of a plain loopback server, as HAProxy stands in front of the score server: it
/// listens on 127.0.0.1, shows `certificate` in each handshake and relays what a client sends,
/// once the handshake has succeeded, to the plain server on `backendPort`, and its replies back.
/// A client that refuses the certificate reaches nothing behind it.
class LoopbackTlsFront {
public:
    LoopbackTlsFront(const IssuedCertificate& certificate, std::uint16_t backendPort);
    ~LoopbackTlsFront();
    LoopbackTlsFront(const LoopbackTlsFront&) = delete;
    LoopbackTlsFront& operator=(const LoopbackTlsFront&) = delete;

    std::uint16_t port() const { return listeningPort; }

private:
    boost::asio::ssl::context tls;
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    std::uint16_t backendPort;
    std::uint16_t listeningPort;
    std::thread worker;
};

} // namespace vintor::testing
