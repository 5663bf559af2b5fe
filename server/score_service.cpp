#include "score_service.h"

#include "http_status.h"
#include "protocol/score_protocol.h"
#include "result_cookie.h"

#include <chrono>

namespace vintor::server {

namespace {

using namespace http_status;

/// Page reads get their own connections, so that a slow one leaves the other free.
constexpr int readerThreads = 2;
/// How often overdue requests are looked for: the deadlines leave this much room.
constexpr std::chrono::milliseconds deadlineTick{100};

/// Tickets one client address is issued: a game's worth of them at once (a player who reloads
/// the page or starts over a few times), then one every 10 s. An honest player asks once a game
/// and once more every 30 minutes of a long one, so this serves dozens of players behind one
/// address, while a script that mints tickets to find a lucky seed gets 360 an hour, not
/// thousands a second.
constexpr RateLimit ticketLimit{10, std::chrono::seconds(10)};

/// How long the outcome of the last write speaks for the database's health: past it, a health
/// check asks for a write of its own.
constexpr std::chrono::seconds writeKnownFor{1};

/// What a health check hears. The database's words go in the body alone: they may hold anything.
Reply healthReply(bool writable, const std::string& problem) {
    if (writable) {
        return textReply(ok, "OK");
    }
    return {unavailable,
            "Service Unavailable",
            "text/plain; charset=utf-8",
            "the database cannot be written: " + problem + "\n",
            {}};
}

/// A target's path, without its query.
std::string_view pathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

Reply methodRefused(std::string reason, std::string_view allowed) {
    Reply refused = textReply(methodNotAllowed, std::move(reason));
    refused.fields.emplace_back("Allow", std::string(allowed));
    return refused;
}

} // namespace

std::size_t bodyLimit(std::string_view method, std::string_view target) {
    const bool upload = method == "POST" && pathOf(target) == score_protocol::replayPath;
    return upload ? score_protocol::largestReplay : 0;
}

ScoreService::ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute,
                           VerifierLimits verifiers)
    : store(store), ceiling(ceiling), tickets(store.ticketSecret()),
      limiter(RateLimit::perMinute(submissionsPerMinute)),
      uploadLimiter(RateLimit::perMinute(submissionsPerMinute)),
      ticketLimiter(submissionsPerMinute > 0 ? ticketLimit : RateLimit{}),
      pages(store, readerThreads), records(store, tickets, verifiers),
      deadlineWatch([this](const std::stop_token& stop) { watchDeadlines(stop); }) {}

void ScoreService::watchDeadlines(const std::stop_token& stop) {
    std::unique_lock guard(tickLock);
    while (!stop.stop_requested()) {
        tick.wait_for(guard, stop, deadlineTick, [] { return false; });
        const auto now = std::chrono::steady_clock::now();
        writeRepeated(now);
        store.expireOverdue(now);
        pages.expireOverdue(now);
        records.expireOverdue(now);
    }
}

void ScoreService::answer(Request request, Send send) {
    const std::string_view target = request.target;
    const std::string_view path = pathOf(target);
    const std::string_view query = target.substr(std::min(path.size() + 1, target.size()));
    if (path == score_protocol::replayPath) {
        answerUpload(std::move(request), std::move(send));
        return;
    }
    if (path == score_protocol::ticketPath) {
        answerTicket(request, send);
        return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        send(methodRefused("only GET and HEAD are served here", allowedMethods));
        return;
    }
    if (path.starts_with(score_protocol::playPath)) {
        send(play.answer(path.substr(score_protocol::playPath.size()), request.ifNoneMatch));
        return;
    }
    if (path == score_protocol::playPath.substr(0, score_protocol::playPath.size() - 1)) {
        // The page loads its files by names relative to the folder.
        Reply reply = textReply(movedPermanently, "Moved Permanently");
        reply.fields.emplace_back("Location", std::string(score_protocol::playPath));
        send(std::move(reply));
        return;
    }
    if (path == healthPath) {
        answerHealth(std::move(send));
        return;
    }
    if (path == score_protocol::submissionPath) {
        answerSubmission(query, request, std::move(send));
        return;
    }
    const std::string recordsFolder = std::string(score_protocol::replayPath) + "/";
    if (path.starts_with(recordsFolder)) {
        const std::optional<long long> id = readResultId(path.substr(recordsFolder.size()));
        if (!id) {
            send(textReply(notFound, "Not Found"));
            return;
        }
        records.serve(*id, std::move(send));
        return;
    }
    if (path != score_protocol::pagePath) {
        send(textReply(notFound, "Not Found"));
        return;
    }
    PageQueryCheck page = readPageQuery(query);
    if (!page.query) {
        send(textReply(badRequest, std::move(page.problem)));
        return;
    }
    pages.answer(*page.query, readResultCookie(request.cookies).id,
                 pageLanguageOf(request.acceptLanguage), std::move(send));
}

void ScoreService::answerTicket(const Request& request, const Send& send) {
    if (request.method != "POST") {
        send(methodRefused("tickets are issued to POST", postMethods));
        return;
    }
    const RateLimiter::Admission admission =
        ticketLimiter.admit(request.clientAddress, RateLimiter::Clock::now());
    if (!admission.admitted) {
        send(retryLaterReply(tooManyRequests, "too many tickets for this address, try again later",
                             admission.retryAfterSeconds));
        return;
    }
    // Issuing asks nothing of the database: a ticket is checked by its MAC alone.
    send({ok, "OK", "text/plain", tickets.issue(store.now() / 1000), {}});
}

void ScoreService::answerHealth(Send send) {
    const ScoreStore::WriteHealth health = store.writeHealth();
    if (ScoreStore::Clock::now() - health.known < writeKnownFor) {
        send(healthReply(health.writable, health.problem));
        return;
    }
    store.probeWrite([this, send = std::move(send)](const WriteOutcome& outcome) {
        const ScoreStore::WriteHealth now = store.writeHealth();
        // Refused unwritten because the queue was full: the database is not keeping up.
        send(healthReply(outcome.stored, now.writable ? "too many writes waiting" : now.problem));
    });
}

void ScoreService::answerUpload(Request request, Send send) {
    if (request.method != "POST") {
        send(methodRefused("records are handed in with POST", postMethods));
        return;
    }
    if (!score_protocol::isReplayContentType(request.contentType)) {
        send(textReply(badRequest, "the content type is not " +
                                       std::string(score_protocol::replayContentType)));
        return;
    }
    const ResultCookie cookie = readResultCookie(request.cookies);
    if (cookie.id == 0 || cookie.token.empty()) {
        send(textReply(badRequest, "no usable result cookie"));
        return;
    }
    const RateLimiter::Admission admission =
        uploadLimiter.admit(request.clientAddress, RateLimiter::Clock::now());
    if (!admission.admitted) {
        send(retryLaterReply(tooManyRequests, "too many records from this address, try again later",
                             admission.retryAfterSeconds));
        return;
    }
    records.upload({cookie.id,
                    std::string(cookie.token),
                    std::move(request.body),
                    std::move(request.bodyLease),
                    request.clientAddress,
                    {}},
                   std::move(send));
}

void ScoreService::answerSubmission(std::string_view query, const Request& request, Send send) {
    const RateLimiter::Admission admission =
        limiter.admit(request.clientAddress, RateLimiter::Clock::now());
    if (!admission.admitted) {
        send(retryLaterReply(tooManyRequests, "too many results from this address, try again later",
                             admission.retryAfterSeconds));
        return;
    }
    SubmissionCheck check = checkSubmission(query, ceiling);
    if (!check.submission) {
        send(textReply(check.status, std::move(check.reason)));
        return;
    }
    // A result of an old game, or with a ticket not of these servers, is stored unclaimed: it
    // counts on the table of all results, and no record can prove it.
    if (const auto ticket = tickets.check(request.ticket)) {
        check.submission->ticketId = ticketNumberHex(ticket->id);
    }
    // A cookie set over TLS never goes back in the clear, where its token could be read.
    const std::string_view secure = request.overTls ? "; Secure" : "";
    store.submit(std::move(*check.submission), [send = std::move(send),
                                                secure](WriteOutcome outcome) {
        if (!outcome.stored) {
            send(retryLaterReply(unavailable, "the result could not be stored", retryAfterSeconds));
            return;
        }
        Reply stored = textReply(ok, "OK");
        // Whichever server shows the next page, it shows this result as the sender's own.
        stored.fields.emplace_back("Set-Cookie", std::string(score_protocol::resultCookie) + "=" +
                                                     resultCookieValue(outcome.id, outcome.token) +
                                                     "; Path=/vintor3; HttpOnly; SameSite=Lax" +
                                                     std::string(secure));
        send(std::move(stored));
    });
}

} // namespace vintor::server
