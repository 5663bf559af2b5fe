#pragma once

#include "body_budget.h"
#include "game_tickets.h"
#include "page_cache.h"
#include "play_files.h"
#include "rate_limiter.h"
#include "replay_records.h"
#include "reply.h"
#include "score_ceiling.h"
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
    /// The Content-Type header field; empty when there is none.
    std::string_view contentType;
    /// The Accept-Language header field; empty when there is none.
    std::string_view acceptLanguage;
    /// The game ticket a result is sent with (the Vintor-Ticket header field); empty when there
    /// is none.
    std::string_view ticket;
    /// The If-None-Match header field; empty when there is none.
    std::string_view ifNoneMatch;
    /// Empty but for the upload of a record.
    std::string body;
    /// The body's share of the body budget, which whoever keeps the body keeps with it.
    BodyLease bodyLease;
    const std::string& clientAddress;
    /// Whether the client came over TLS, as a trusted proxy that ended it says: cookies then
    /// go back over TLS alone.
    bool overTls = false;
};

/// Where a load balancer asks whether this server can take results: 200 while its database
/// takes writes, else 503 with the reason in the body.
inline constexpr std::string_view healthPath = "/vintor3/health";

/// The methods the service answers, as an Allow field lists them: everywhere but where records
/// are handed in and tickets issued, and there.
inline constexpr std::string_view allowedMethods = "GET, HEAD";
inline constexpr std::string_view postMethods = "POST";

/// The most bytes the body of a request may have: a record's for the upload of one, none for
/// every other request.
std::size_t bodyLimit(std::string_view method, std::string_view target);

/// What the server does with a request, apart from HTTP itself: the page, tickets, submissions,
/// records and every refusal. Safe to call from any thread; never waits for the database, and
/// answers every request within 3 s.
class ScoreService {
public:
    /// Each client address may store `submissionsPerMinute` results, and hand in as many records,
    /// a minute, and is issued tickets at the pace of games; 0 turns all three limits off.
    ScoreService(ScoreStore& store, const ScoreCeiling& ceiling, int submissionsPerMinute,
                 VerifierLimits verifiers);

    /// Answers `request` through `send`: at once, or from another thread when the database
    /// has had its say or the request's deadline has passed. HEAD is answered as GET; the
    /// front leaves out the body.
    void answer(Request request, Send send);

    /// Serves the browser game's `files` at playPath from now on; before the server starts.
    void servePlayFiles(PlayFiles files) { play = std::move(files); }

private:
    void answerTicket(const Request& request, const Send& send);
    void answerHealth(Send send);
    void answerSubmission(std::string_view query, const Request& request, Send send);
    void answerUpload(Request request, Send send);
    /// Answers, every tick, the requests whose deadline has passed.
    void watchDeadlines(const std::stop_token& stop);

    PlayFiles play;
    ScoreStore& store;
    const ScoreCeiling& ceiling;
    const GameTickets tickets;
    RateLimiter limiter;
    RateLimiter uploadLimiter;
    RateLimiter ticketLimiter;
    PageCache pages;
    ReplayRecords records;
    std::mutex tickLock;
    std::condition_variable_any tick;
    /// Last, so that it stops before what it watches goes.
    std::jthread deadlineWatch;
};

} // namespace vintor::server
