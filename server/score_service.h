#pragma once

#include "http_status.h"
#include "rate_limiter.h"
#include "score_ceiling.h"
#include "score_page.h"
#include "score_store.h"

#include <functional>
#include <string>
#include <string_view>

namespace vintor::server {

/// An answer before it becomes HTTP: status, reason phrase, and a body of `contentType`.
struct Reply {
    unsigned status = http_status::ok;
    std::string reason;
    std::string contentType;
    std::string body;
};

/// What the server does with a request, apart from HTTP itself: the page, submissions and
/// every refusal. Safe to call from any thread.
class ScoreService {
public:
    using Send = std::function<void(Reply)>;

    ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute);

    /// Answers a GET of `target` from `clientAddress` through `send`: at once, or for a
    /// submission from the writer thread after its commit.
    void answerGet(std::string_view target, const std::string& clientAddress, Send send);

private:
    void answerSubmission(std::string_view query, const std::string& clientAddress, Send send);

    ScoreStore& store;
    const ScoreCeiling& ceiling;
    RateLimiter limiter;
    ScorePageCache pages;
};

/// A plain-text reply whose body repeats the reason phrase.
Reply textReply(unsigned status, std::string reason);

} // namespace vintor::server
