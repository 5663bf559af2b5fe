#pragma once

#include "answer_once.h"
#include "database_workers.h"
#include "reply.h"
#include "score_store.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// How records are verified: on this many threads of their own, with at most this many waiting.
struct VerifierLimits {
    int threads = 1;
    std::size_t mostQueued = 256;
};

/// The records of games handed in for stored results: each is re-played by the game core on a
/// pool of threads of its own, never on those that talk to clients or on the writer, and its
/// verdict stored beside its result; the verified ones are served to anyone. Every request is
/// answered within the answer deadline.
class ReplayRecords {
public:
    using Clock = std::chrono::steady_clock;

    ReplayRecords(ScoreStore& store, VerifierLimits limits);

    /// Verifies `record` for the result `id` that the sender proves with `token`, and answers
    /// with the verdict once it is stored; or 403 for a token that is not the result's, 404 for
    /// no such result, 409 when it has a record already, 503 when the verifiers have too much
    /// waiting or the verdict cannot be stored in time.
    void upload(long long id, std::string_view token, std::string record, Send send);

    /// Answers with the record of the result `id` and its player's name when it is verified,
    /// 404 otherwise.
    void serve(long long id, Send send);

    /// Answers with 503 the requests that have waited past the deadline.
    void expireOverdue(Clock::time_point now);

private:
    /// A request's answer, given once: by its work, or by the deadline watch with its reason.
    struct Answer : AnswerOnce<Reply> {
        Answer(Send send, std::string_view overdueReason)
            : AnswerOnce(std::move(send)), overdueReason(overdueReason) {}

        const std::string_view overdueReason;
    };
    struct Upload {
        long long id = 0;
        std::string token;
        std::string record;
    };

    /// An answer the deadline watch looks after.
    std::shared_ptr<Answer> watched(Send send, std::string_view overdueReason);
    void verify(soci::session& session, Answer& answer, Upload& upload);

    ScoreStore& store;
    std::mutex lock;
    std::vector<std::shared_ptr<Answer>> waiting;
    /// Last, so that their threads stop before what they use goes.
    DatabaseWorkers verifiers;
    DatabaseWorkers readers;
};

} // namespace vintor::server
