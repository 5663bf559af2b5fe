#include "replay_records.h"

#include "game/replay_verifier.h"
#include "http_status.h"
#include "percent_encoding.h"
#include "protocol/score_protocol.h"
#include "replays_table.h"
#include "result_cookie.h"
#include "server_log.h"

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

/// "verified", or "refused: " and the reason the page gives, in its first language.
std::string verdictText(bool verified, const StoredRefusal& refusal) {
    return verified ? "verified"
                    : "refused: " + std::string(refusalWords(refusal, TextLanguage::russian));
}

/// A verdict in a plain-text body; the reason phrase stays ASCII.
Reply verdictReply(unsigned status, std::string_view reasonPhrase, const std::string& verdict) {
    return {status, std::string(reasonPhrase), "text/plain; charset=utf-8", verdict + "\n", {}};
}

/// The answer to a record for a result that has one already: the verdict it got.
Reply judgedAlready(const std::string& verdict) {
    return verdictReply(conflict, "Conflict", "judged already: " + verdict);
}

std::span<const std::uint8_t> bytesOf(const std::string& record) {
    return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

} // namespace

ReplayRecords::ReplayRecords(ScoreStore& store, const GameTickets& tickets, VerifierLimits limits)
    : store(store), tickets(tickets),
      shares(std::make_shared<VerifierShares>(limits.mostQueued, limits.perAddress)),
      verifiers(store.database(), LogArea::records, limits.threads, limits.mostQueued,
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

void ReplayRecords::upload(HandedInRecord handedIn, Send send) {
    const auto answer = watched(std::move(send), "the record could not be verified in time");
    const Upload upload = std::make_shared<HandedInRecord>(std::move(handedIn));
    const bool queued = readers.run(
        [this, answer, upload](soci::session& session) { judge(session, answer, upload); },
        [answer] { answer->give(unavailableReply("the result cannot be read just now")); });
    if (!queued) {
        answer->give(unavailableReply("too many records are waiting to be verified"));
    }
}

void ReplayRecords::judge(soci::session& session, const std::shared_ptr<Answer>& answer,
                          const Upload& upload) {
    // Past its deadline while it waited, or while the database kept the result: nothing is
    // judged yet, and the sender, told to come back, may send it again.
    if (answer->given()) {
        return;
    }
    const std::optional<ResultProof> proof = resultProof(session, upload->id);
    if (answer->given()) {
        return;
    }
    if (!proof) {
        answer->give(textReply(notFound, "no such result"));
        return;
    }
    if (!sameToken(upload->token, proof->token)) {
        answer->give(textReply(forbidden, "the cookie is not the one of that result"));
        return;
    }
    if (!proof->verdict.empty()) {
        answer->give(judgedAlready(verdictText(proof->verdict == "verified", proof->refusal)));
        return;
    }
    const RecordOutline outline = outlineRecord(bytesOf(upload->record));
    // Padding proves nothing and is not kept: a flood of padded records writes little.
    upload->record.resize(upload->record.size() - outline.paddingBytes);
    RecordJudgement judgement = outline.refusal
                                    ? RecordJudgement{outline.refusal, outline.detail, {}}
                                    : judgeClaim(session, outline, upload, proof->createdAt);
    if (judgement.refusal) {
        keep(answer, upload, std::move(judgement));
        return;
    }
    queueReplay(answer, upload, *proof, outline.ticks);
}

RecordJudgement ReplayRecords::judgeClaim(soci::session& session, const RecordOutline& outline,
                                          const Upload& upload, UtcMicros resultStoredAt) const {
    RecordJudgement judgement = judgeTicket(outline.header, tickets, resultStoredAt);
    if (judgement.refusal) {
        return judgement;
    }
    // The result stored first with the ticket claimed it; a record proves no other.
    const std::optional<long long> owner = ticketOwner(session, judgement.ticketId);
    if (!owner) {
        return {RecordRefusal::noTicket, "the result was stored without the record's ticket", {}};
    }
    if (*owner != upload->id) {
        return {RecordRefusal::ticketTaken,
                "result " + std::to_string(*owner) + " claimed the ticket",
                {}};
    }
    return judgement;
}

void ReplayRecords::queueReplay(const std::shared_ptr<Answer>& answer, const Upload& upload,
                                const ResultProof& proof, std::int64_t ticks) {
    VerifierShares::Admission admission =
        shares->admit(upload->address, ticks, VerifierShares::Clock::now());
    if (!admission.place) {
        // Nothing is judged: the sender is told when to come back with the same record.
        answer->give(retryLaterReply(admission.status,
                                     admission.status == tooManyRequests
                                         ? "this address has too many records being verified"
                                         : "too many records are waiting to be verified",
                                     admission.retryAfterSeconds));
        return;
    }
    upload->place = std::move(*admission.place);
    const bool queued = verifiers.run(
        [this, answer, upload, score = proof.score, level = proof.level](soci::session&) {
            const ReplayVerdict verdict = verifyReplay(bytesOf(upload->record), score, level);
            keep(answer, upload, {verdict.refusal, verdict.reason, {}});
        },
        [answer] { answer->give(unavailableReply("the record could not be verified")); });
    if (!queued) {
        answer->give(unavailableReply("too many records are waiting to be verified"));
    }
}

void ReplayRecords::keep(const std::shared_ptr<Answer>& answer, const Upload& upload,
                         RecordJudgement judgement) {
    if (judgement.refusal) {
        logLine(LogArea::records, "vintor-scores: the record of result " +
                                      std::to_string(upload->id) + " is refused (" +
                                      std::string(refusalName(*judgement.refusal)) +
                                      "): " + judgement.detail);
    }
    RecordVerdict row{upload->id, std::move(upload->record), judgement.refusal};
    // Stored whether or not its sender still waits: each result's record is judged once, and a
    // sender told to come back later hears the verdict then. The lease goes when it is stored.
    store.submitRecord(
        std::move(row), Clock::now(),
        [answer, upload, verdict = verdictText(!judgement.refusal, {judgement.refusal, {}})](
            const WriteOutcome& outcome) {
            // Given back before the answer goes: its sender may send again at once.
            upload->lease = BodyLease();
            upload->place = VerifierPlace();
            if (outcome.duplicate) {
                answer->give(verdictReply(conflict, "Conflict", "judged already"));
            } else if (!outcome.stored) {
                answer->give(unavailableReply("the record could not be stored"));
            } else {
                answer->give(verdictReply(ok, "OK", verdict));
            }
        });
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
