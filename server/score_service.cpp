#include "score_service.h"

#include "http_status.h"
#include "scores/score_protocol.h"

#include <cstdio>
#include <exception>

namespace vintor::server {

namespace {

using namespace http_status;

constexpr std::string_view htmlType = "text/html; charset=utf-8";

} // namespace

Reply textReply(unsigned status, std::string reason) {
    std::string body = reason + "\n";
    return {status, std::move(reason), "text/plain; charset=utf-8", std::move(body)};
}

ScoreService::ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute)
    : store(store), ceiling(ceiling), limiter(submissionsPerMinute), pages(store) {}

void ScoreService::answerGet(std::string_view target, const std::string& clientAddress, Send send) {
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (path == score_protocol::submissionPath) {
        answerSubmission(query, clientAddress, std::move(send));
        return;
    }
    if (path != score_protocol::pagePath) {
        send(textReply(notFound, "Not Found"));
        return;
    }
    const std::optional<Period> period = pagePeriod(query);
    if (!period) {
        send(textReply(badRequest, "period is not day, week or all"));
        return;
    }
    try {
        send({ok, "OK", std::string(htmlType), pages.page(*period, utcMicrosNow())});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vintor-scores: could not read the table: %s\n", error.what());
        send(textReply(unavailable, "the table cannot be read just now"));
    }
}

void ScoreService::answerSubmission(std::string_view query, const std::string& clientAddress,
                                    Send send) {
    if (!limiter.admit(clientAddress, RateLimiter::Clock::now())) {
        send(textReply(tooManyRequests, "too many results from this address, try again later"));
        return;
    }
    SubmissionCheck check = checkSubmission(query, ceiling);
    if (!check.submission) {
        send(textReply(check.status, std::move(check.reason)));
        return;
    }
    store.submit(std::move(*check.submission), [send = std::move(send)](bool stored) {
        send(stored ? textReply(ok, "OK")
                    : textReply(unavailable, "the result could not be stored"));
    });
}

} // namespace vintor::server
