#include "score_service.h"

#include "http_status.h"
#include "scores/score_protocol.h"

#include <charconv>
#include <chrono>

namespace vintor::server {

namespace {

using namespace http_status;

/// Page reads get their own connections, so that a slow one leaves the other free.
constexpr int readerThreads = 2;
/// How often overdue requests are looked for: the deadlines leave this much room.
constexpr std::chrono::milliseconds deadlineTick{100};
/// No id has more digits than this; longer values are no id of ours.
constexpr std::size_t longestId = 18;

} // namespace

Reply textReply(unsigned status, std::string reason) {
    std::string body = reason + "\n";
    return {status, std::move(reason), "text/plain; charset=utf-8", std::move(body), {}};
}

Reply retryLaterReply(unsigned status, std::string reason, int seconds) {
    Reply reply = textReply(status, std::move(reason));
    reply.fields.emplace_back("Retry-After", std::to_string(seconds));
    return reply;
}

long long resultFromCookies(std::string_view cookies) {
    while (!cookies.empty()) {
        const std::size_t end = std::min(cookies.find(';'), cookies.size());
        std::string_view pair = cookies.substr(0, end);
        cookies.remove_prefix(std::min(end + 1, cookies.size()));
        while (pair.starts_with(' ')) {
            pair.remove_prefix(1);
        }
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos ||
            pair.substr(0, equals) != score_protocol::resultCookie) {
            continue;
        }
        const std::string_view value = pair.substr(equals + 1);
        long long id = 0;
        const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), id);
        const bool valid = !value.empty() && value.size() <= longestId && error == std::errc() &&
                           stop == value.data() + value.size() && id > 0;
        return valid ? id : 0;
    }
    return 0;
}

ScoreService::ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute)
    : store(store), ceiling(ceiling), limiter(submissionsPerMinute), pages(store, readerThreads),
      deadlineWatch([this](const std::stop_token& stop) { watchDeadlines(stop); }) {}

void ScoreService::watchDeadlines(const std::stop_token& stop) {
    std::unique_lock guard(tickLock);
    while (!stop.stop_requested()) {
        tick.wait_for(guard, stop, deadlineTick, [] { return false; });
        const auto now = std::chrono::steady_clock::now();
        store.expireOverdue(now);
        pages.expireOverdue(now);
    }
}

void ScoreService::answer(const Request& request, Send send) {
    if (request.method != "GET" && request.method != "HEAD") {
        Reply refused = textReply(methodNotAllowed, "only GET and HEAD are served here");
        refused.fields.emplace_back("Allow", std::string(allowedMethods));
        send(std::move(refused));
        return;
    }
    const std::string_view target = request.target;
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (path == score_protocol::submissionPath) {
        answerSubmission(query, request.clientAddress, std::move(send));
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
    pages.answer(*period, resultFromCookies(request.cookies), std::move(send));
}

void ScoreService::answerSubmission(std::string_view query, const std::string& clientAddress,
                                    Send send) {
    if (!limiter.admit(clientAddress, RateLimiter::Clock::now())) {
        send(retryLaterReply(tooManyRequests, "too many results from this address, try again later",
                             limiter.secondsPerResult()));
        return;
    }
    SubmissionCheck check = checkSubmission(query, ceiling);
    if (!check.submission) {
        send(textReply(check.status, std::move(check.reason)));
        return;
    }
    store.submit(std::move(*check.submission), [send = std::move(send)](WriteOutcome outcome) {
        if (!outcome.stored) {
            send(retryLaterReply(unavailable, "the result could not be stored", retryAfterSeconds));
            return;
        }
        Reply stored = textReply(ok, "OK");
        // Whichever server shows the next page, it shows this result as the sender's own.
        stored.fields.emplace_back("Set-Cookie", std::string(score_protocol::resultCookie) + "=" +
                                                     std::to_string(outcome.id) +
                                                     "; Path=/vintor3; HttpOnly; SameSite=Lax");
        send(std::move(stored));
    });
}

} // namespace vintor::server
