#pragma once

#include "rate_limiter.h"
#include "reply.h"
#include "score_ceiling.h"
#include "score_page.h"
#include "score_store.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace vintor::server {

/// A request as the service sees it, once HTTP has been read and bounded.
struct Request {
    std::string_view method;
    std::string_view target;
    /// The Cookie header field; empty when there is none.
    std::string_view cookies;
    const std::string& clientAddress;
};

/// The methods the service answers, as an Allow field lists them.
inline constexpr std::string_view allowedMethods = "GET, HEAD";

/// The id in a "vintor_result" cookie among `cookies`; 0 when there is none or it is no id.
long long resultFromCookies(std::string_view cookies);

/// What the server does with a request, apart from HTTP itself: the page, submissions and
/// every refusal. Safe to call from any thread; never waits for the database, and answers
/// every request within 3 s.
class ScoreService {
public:
    ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute);

    /// Answers `request` through `send`: at once, or from another thread when the database
    /// has had its say or the request's deadline has passed. HEAD is answered as GET; the
    /// front leaves out the body.
    void answer(const Request& request, Send send);

private:
    void answerSubmission(std::string_view query, const std::string& clientAddress, Send send);
    /// Answers, every tick, the requests whose deadline has passed.
    void watchDeadlines(const std::stop_token& stop);

    ScoreStore& store;
    const ScoreCeiling& ceiling;
    RateLimiter limiter;
    ScorePages pages;
    std::mutex tickLock;
    std::condition_variable_any tick;
    /// Last, so that it stops before what it watches goes.
    std::jthread deadlineWatch;
};

} // namespace vintor::server
