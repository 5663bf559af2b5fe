#include "replay_records.h"

#include "game/replay_verifier.h"
#include "http_status.h"
#include "percent_encoding.h"
#include "protocol/score_protocol.h"
#include "replays_table.h"
#include "result_cookie.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace vintor::server {

namespace {

using namespace http_status;

/// Verifiers give the processor up to the threads that answer pages and store results, so that
/// a flood of records slows the verdicts, not the table.
constexpr int verifierNiceness = 10;
/// Records are served from one connection of their own: each is one read by the primary key.
constexpr int recordReaders = 1;
/// Records being read past this many are refused: they come in faster than one connection reads.
constexpr std::size_t mostRecordReads = 256;

Reply unavailableReply(std::string_view reason) {
    return retryLaterReply(unavailable, std::string(reason), retryAfterSeconds);
}

/// The stored verdict's answer.
Reply verdictReply(const WriteOutcome& outcome, const ReplayVerdict& verdict) {
    if (outcome.duplicate) {
        return textReply(conflict, "this result has a record already");
    }
    if (!outcome.stored) {
        return unavailableReply("the record could not be stored");
    }
    return textReply(ok, verdict.verified ? "verified" : "refused: " + verdict.reason);
}

} // namespace

ReplayRecords::ReplayRecords(ScoreStore& store, VerifierLimits limits)
    : store(store), verifiers(store.database(), LogArea::records, limits.threads, limits.mostQueued,
                              verifierNiceness),
      readers(store.database(), LogArea::records, recordReaders, mostRecordReads) {}

std::shared_ptr<ReplayRecords::Answer> ReplayRecords::watched(Send send,
                                                              std::string_view overdueReason) {
    auto answer = std::make_shared<Answer>(std::move(send), overdueReason);
    const std::lock_guard guard(lock);
    waiting.push_back(answer);
    return answer;
}

void ReplayRecords::expireOverdue(Clock::time_point now) {
    std::vector<std::shared_ptr<Answer>> overdue;
    {
        const std::lock_guard guard(lock);
        const auto settled = [&](const std::shared_ptr<Answer>& answer) {
            if (answer->overdue(now)) {
                overdue.push_back(answer);
                return true;
            }
            return answer->given();
        };
        std::erase_if(waiting, settled);
    }
    for (const std::shared_ptr<Answer>& answer : overdue) {
        answer->give(unavailableReply(answer->overdueReason));
    }
}

void ReplayRecords::upload(long long id, std::string_view token, std::string record, Send send) {
    const auto answer = watched(std::move(send), "the record could not be verified in time");
    const auto handedIn =
        std::make_shared<Upload>(Upload{id, std::string(token), std::move(record)});
    const bool queued = verifiers.run(
        [this, answer, handedIn](soci::session& session) { verify(session, *answer, *handedIn); },
        [answer] { answer->give(unavailableReply("the result cannot be read just now")); });
    if (!queued) {
        answer->give(unavailableReply("too many records are waiting to be verified"));
    }
}

void ReplayRecords::verify(soci::session& session, Answer& answer, Upload& upload) {
    // Past its deadline while it waited: nobody waits for the verdict any more.
    if (answer.given()) {
        return;
    }
    const std::optional<ResultProof> proof = resultProof(session, upload.id);
    if (!proof) {
        answer.give(textReply(notFound, "no such result"));
        return;
    }
    if (!sameToken(upload.token, proof->token)) {
        answer.give(textReply(forbidden, "the cookie is not the one of that result"));
        return;
    }
    if (proof->hasRecord) {
        answer.give(textReply(conflict, "this result has a record already"));
        return;
    }
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(upload.record.data()), upload.record.size());
    ReplayVerdict verdict = verifyReplay(bytes, proof->score, proof->level);
    // From here on the store answers, within the same deadline.
    Send send = answer.take();
    if (!send) {
        return;
    }
    RecordVerdict row{upload.id, std::move(upload.record), verdict.verified, verdict.reason};
    store.submitRecord(std::move(row), answer.arrived(),
                       [send = std::move(send), verdict = std::move(verdict)](
                           WriteOutcome outcome) { send(verdictReply(outcome, verdict)); });
}

void ReplayRecords::serve(long long id, Send send) {
    const auto answer = watched(std::move(send), "the record cannot be read just now");
    const bool queued = readers.run(
        [answer, id](soci::session& session) {
            if (answer->given()) {
                return;
            }
            std::optional<VerifiedRecord> found = verifiedRecord(session, id);
            if (!found) {
                answer->give(textReply(notFound, "no verified record of that result"));
                return;
            }
            Reply served{ok,
                         "OK",
                         std::string(score_protocol::replayContentType),
                         std::move(found->record),
                         {}};
            served.fields.emplace_back(score_protocol::replayPlayerField,
                                       percentEncode(found->name));
            answer->give(std::move(served));
        },
        [answer] { answer->give(unavailableReply(answer->overdueReason)); });
    if (!queued) {
        answer->give(unavailableReply("too many records are being read"));
    }
}

} // namespace vintor::server
