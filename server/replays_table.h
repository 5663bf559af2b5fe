#pragma once

#include "game/record_refusal.h"
#include "results_table.h"

#include <optional>
#include <soci/soci.h>
#include <string>
#include <string_view>

namespace vintor::server {

/// Why a stored record was refused: its code, or, for a record refused before refusals were
/// stored by name, the words it was refused in when they name no code.
struct StoredRefusal {
    std::optional<RecordRefusal> code;
    std::string words;

    bool operator==(const StoredRefusal&) const = default;
};

/// What a stored refusal says in `language`: its code's words, or its own words as they are.
std::string_view refusalWords(const StoredRefusal& refusal, TextLanguage language);

/// What a record handed in for a result is held against.
struct ResultProof {
    int score = 0;
    int level = 0;
    /// When it was stored.
    UtcMicros createdAt = 0;
    /// Empty for a result stored before results had tokens.
    std::string token;
    /// "verified" or "refused" when the result has a record already, and why it was refused;
    /// empty when it has none.
    std::string verdict;
    StoredRefusal refusal;
};

/// The stored result `id` with its token and its record's verdict; nothing when there is no
/// such result.
std::optional<ResultProof> resultProof(soci::session& session, long long id);

/// The result that claimed the ticket `ticketId` as it was stored; nothing when none did.
std::optional<long long> ticketOwner(soci::session& session, const std::string& ticketId);

/// A reader's own result as the page shows it: always, with its record's verdict.
struct OwnResult {
    StoredResult result;
    /// "verified", "refused" or empty when no record was handed in, and why it was refused.
    std::string verdict;
    StoredRefusal refusal;
};

/// The result `id` with its record's verdict; nothing when there is no such result.
std::optional<OwnResult> ownResult(soci::session& session, long long id);

/// A verified result's record and its player's name, as they are served.
struct VerifiedRecord {
    std::string name;
    /// The record's bytes.
    std::string record;
};

/// The record of the result `id` when it is verified; nothing when there is none or it was
/// refused.
std::optional<VerifiedRecord> verifiedRecord(soci::session& session, long long id);

/// A game's record and what its re-play said, on its way to the replays table.
struct RecordVerdict {
    long long resultId = 0;
    /// The record's bytes.
    std::string record;
    /// Why it was refused; nothing when it is verified.
    std::optional<RecordRefusal> refusal;

    bool verified() const { return !refusal; }
};

/// Stores records and their verdicts within the transaction under way, through statements
/// prepared when the first needs them. The first record of a result stays: a later one is
/// not stored.
class VerdictInsert {
public:
    explicit VerdictInsert(soci::session& session) : session(session) {}

    /// Stores `verdict`, reached at `verifiedAt`, and marks its result when it is verified;
    /// false when the result has a record already.
    bool insert(const RecordVerdict& verdict, UtcMicros verifiedAt);

private:
    /// Marks the result `resultId` as verified, for the page's index of verified results.
    void markVerified();

    soci::session& session;
    // Bound once to the statements.
    long long resultId = 0;
    std::string verdictText;
    /// The refusal's name; empty for a verified record.
    std::string reason;
    long long verifiedAtBound = 0;
    std::string record;
    long long insertedId = 0;
    std::optional<soci::statement> recordInsert;
    std::optional<soci::statement> verifiedMark;
};

} // namespace vintor::server
