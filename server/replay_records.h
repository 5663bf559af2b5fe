#pragma once

#include "answer_once.h"
#include "body_budget.h"
#include "database_workers.h"
#include "game_tickets.h"
#include "record_judgement.h"
#include "replays_table.h"
#include "reply.h"
#include "score_store.h"
#include "verifier_shares.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vintor::server {

/// How records are verified: on this many threads of their own, with at most this many waiting,
/// and what one client address may have of them.
struct VerifierLimits {
    int threads = 1;
    std::size_t mostQueued = 256;
    VerifierShareLimits perAddress{};
};

/// A record handed in from `address` for the result `id`, whose sender proves it with `token`;
/// the lease of its bytes, and its place with the verifiers once it has one, are held until its
/// verdict is stored.
struct HandedInRecord {
    long long id = 0;
    std::string token;
    std::string record;
    BodyLease lease;
    std::string address;
    VerifierPlace place;
};

/// The records of games handed in for stored results. The sender's proof, a read through the
/// record without its game and the record's ticket are checked first; a record whose ticket
/// its result claimed is re-played by the game core on a pool of threads of its own, never on
/// those that talk to clients or on the writer, within its address's share of them. Every
/// verdict is stored beside its result, whether or not its sender still waits for it, so that
/// each result is judged once; the verified records are served to anyone. Every request is
/// answered within the answer deadline.
class ReplayRecords {
public:
    using Clock = std::chrono::steady_clock;

    ReplayRecords(ScoreStore& store, const GameTickets& tickets, VerifierLimits limits);

    /// Judges `handedIn` and answers with the verdict once it is stored; or 403 for a token that
    /// is not the result's, 404 for no such result, 409 with the verdict when it was judged
    /// already, 503 when the verifiers have too much waiting or the verdict cannot be stored in
    /// time, or than the sender's address may have; 429 when that address has used its share.
    void upload(HandedInRecord handedIn, Send send);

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
    using Upload = std::shared_ptr<HandedInRecord>;

    /// An answer the deadline watch looks after.
    std::shared_ptr<Answer> watched(Send send, std::string_view overdueReason);
    /// Reads the result, checks the sender's proof, reads the record through and checks its
    /// ticket, and queues the re-play of a record they let through.
    void judge(soci::session& session, const std::shared_ptr<Answer>& answer, const Upload& upload);
    /// What the record's ticket says, and whether the result claimed it.
    RecordJudgement judgeClaim(soci::session& session, const RecordOutline& outline,
                               const Upload& upload, UtcMicros resultStoredAt) const;
    /// Queues the re-play of a record whose ticket proves its game, within its address's share.
    void queueReplay(const std::shared_ptr<Answer>& answer, const Upload& upload,
                     const ResultProof& proof, std::int64_t ticks);
    /// Stores `judgement` of the record and answers with it when its sender still waits.
    void keep(const std::shared_ptr<Answer>& answer, const Upload& upload,
              RecordJudgement judgement);

    ScoreStore& store;
    const GameTickets& tickets;
    const std::shared_ptr<VerifierShares> shares;
    std::mutex lock;
    std::vector<std::shared_ptr<Answer>> waiting;
    /// Last, so that their threads stop before what they use goes.
    DatabaseWorkers verifiers;
    DatabaseWorkers readers;
};

} // namespace vintor::server
