#pragma once

#include <boost/beast/http.hpp>
#include <string>

namespace vintor::bench {

/// A record handed in under the stored result's `cookie`, as the game sends it to a loopback
/// server.
inline boost::beast::http::request<boost::beast::http::string_body>
replayUpload(const std::string& cookie, const std::string& record) {
    namespace http = boost::beast::http;
    http::request<http::string_body> upload{http::verb::post, "/vintor3/replay", 11};
    upload.set(http::field::host, "127.0.0.1");
    upload.set(http::field::cookie, cookie);
    upload.set(http::field::content_type, "application/vnd.vintor.replay");
    upload.body() = record;
    upload.prepare_payload();
    return upload;
}

} // namespace vintor::bench
