#pragma once

#include "score_server_address.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace vintor {

/// How long a request may wait before it gives up.
struct RequestLimits {
    /// Connecting; running out is reported as the socket layer's "timed out" error.
    std::chrono::milliseconds connect{10'000};
    /// Reading any reply without a single byte arriving: "Read Timeout".
    std::chrono::milliseconds replyProgress{15'000};
    /// Each piece of the body of a failure reply, before its status line is reported.
    std::chrono::milliseconds failureBody{2'000};
};

/// A request that failed; what() is the text the error box shows (a status line, "Read Timeout",
/// "Socket Error # <n>" and a description on the next line, or "Connection Closed Gracefully.").
class ScoreRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The HTTP client that sends results: one blocking GET at a time on the calling thread, with
/// the cookies of the servers it has talked to kept in memory for the rest of the run.
class ScoreClient {
public:
    explicit ScoreClient(RequestLimits limits = {});
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    /// GETs `target` (path and query) from `server`. Returns once a 2xx reply has been read;
    /// throws ScoreRequestError for anything else, redirects included.
    void get(const ScoreServerAddress& server, const std::string& target);

private:
    class Cookies;
    RequestLimits limits;
    std::unique_ptr<Cookies> cookies;
};

} // namespace vintor
