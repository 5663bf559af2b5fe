/*
 * Keeps the records handed in for results and their verdicts, over a SOCI session that the caller
 * supplies. Lookups of a result left-join its verdict, so a result without a record is still
 * found, and nulls in those columns become empty strings. Writing goes through VerdictInsert,
 * whose prepared statements stay bound to its members: each call fills the members, then executes.
 * One test of the back end decides both how a record is written and how it is read back, so the
 * two directions must change together.
 */
#include "replays_table.h"

#include <boost/algorithm/hex.hpp>
#include <iterator>
#include <utility>

namespace vintor::server {

namespace {

/// SOCI binds no bytea, so PostgreSQL's records travel as hex text; SQLite takes and gives the
/// bytes themselves.
bool recordsTravelAsHex(const soci::session& session) {
    return session.get_backend_name() == "postgresql";
}

/// The insert of a record and its verdict, which does nothing when the result has a record
/// already and otherwise returns the result's id.
std::string insertReplaySql(const soci::session& session) {
    // The placeholders are bound by position, so their order here must match the order of the
    // soci::use() calls in VerdictInsert::insert(). On a conflict RETURNING gives no row, which is
    // how the caller learns that nothing was stored.
    return std::string("INSERT INTO replays (result_id, verdict, reason, verified_at, record)"
                       " VALUES (:result_id, :verdict, :reason, :verified_at, ") +
           (recordsTravelAsHex(session) ? "decode(:record, 'hex')" : "CAST(:record AS BLOB)") +
           ") ON CONFLICT (result_id) DO NOTHING RETURNING result_id";
}

/// A record's bytes as insertReplaySql() takes them on `session`.
std::string recordParameter(const soci::session& session, const std::string& record) {
    if (!recordsTravelAsHex(session)) {
        return record;
    }
    std::string hex;
    // Two digits for each byte, so the text is twice the record's length: the bytes 0x0A 0xFF
    // become "0aff".
    boost::algorithm::hex_lower(record, std::back_inserter(hex));
    return hex;
}

/// A refusal as its reason column keeps it: a code's name, or the words of a refusal stored
/// before codes; a name that a newer server gave shows as it is.
StoredRefusal readRefusal(std::string reason) {
    // Fills one side only: a known name leaves the words empty, and any other text is kept as
    // words without a code.
    if (const std::optional<RecordRefusal> code = refusalNamed(reason)) {
        return {code, {}};
    }
    return {std::nullopt, std::move(reason)};
}

} // namespace

std::string_view refusalWords(const StoredRefusal& refusal, TextLanguage language) {
    // Without a code the view points into `refusal`, which must then outlive it.
    return refusal.code ? refusalText(*refusal.code, language) : std::string_view(refusal.words);
}

std::optional<ResultProof> resultProof(soci::session& session, long long id) {
    ResultProof proof;
    long long createdAt = 0;
    // The left join gives null for a result without a record, and SOCI throws on a null that has
    // no indicator to report it.
    soci::indicator tokenState = soci::i_null;
    soci::indicator verdictState = soci::i_null;
    std::string reason;
    soci::indicator reasonState = soci::i_null;
    session << "SELECT r.score, r.level, r.created_at, r.token, v.verdict, v.reason"
               " FROM results r LEFT JOIN replays v ON v.result_id = r.id WHERE r.id = :id",
        soci::into(proof.score), soci::into(proof.level), soci::into(createdAt),
        soci::into(proof.token, tokenState), soci::into(proof.verdict, verdictState),
        soci::into(reason, reasonState), soci::use(id);
    if (!session.got_data()) {
        return std::nullopt;
    }
    proof.createdAt = createdAt;
    // The pairs hold pointers, so clearing empties the proof's own fields. This has to come before
    // the reason is read as a refusal, since a string fetched as null has no content to rely on.
    for (const auto& [state, text] :
         {std::pair{tokenState, &proof.token}, std::pair{verdictState, &proof.verdict},
          std::pair{reasonState, &reason}}) {
        if (state != soci::i_ok) {
            text->clear();
        }
    }
    proof.refusal = readRefusal(std::move(reason));
    return proof;
}

std::optional<OwnResult> ownResult(soci::session& session, long long id) {
    OwnResult own;
    long long resultId = 0;
    long long createdAt = 0;
    int verified = 0;
    soci::indicator verdictState = soci::i_null;
    std::string reason;
    soci::indicator reasonState = soci::i_null;
    session << "SELECT r.id, r.name, r.score, r.level, r.created_at, r.verified, v.verdict,"
               " v.reason FROM results r LEFT JOIN replays v ON v.result_id = r.id"
               " WHERE r.id = :id",
        soci::into(resultId), soci::into(own.result.name), soci::into(own.result.score),
        soci::into(own.result.level), soci::into(createdAt), soci::into(verified),
        soci::into(own.verdict, verdictState), soci::into(reason, reasonState), soci::use(id);
    if (!session.got_data()) {
        return std::nullopt;
    }
    own.result.id = resultId;
    own.result.createdAt = createdAt;
    own.result.verified = verified != 0;
    // A result without a record is still the reader's own result: it is returned with an empty
    // verdict.
    if (verdictState != soci::i_ok) {
        own.verdict.clear();
    }
    if (reasonState != soci::i_ok) {
        reason.clear();
    }
    own.refusal = readRefusal(std::move(reason));
    return own;
}

std::optional<long long> ticketOwner(soci::session& session, const std::string& ticketId) {
    long long owner = 0;
    session << "SELECT result_id FROM ticket_uses WHERE ticket_id = :ticket", soci::into(owner),
        soci::use(ticketId);
    return session.got_data() ? std::optional<long long>(owner) : std::nullopt;
}

std::optional<VerifiedRecord> verifiedRecord(soci::session& session, long long id) {
    const bool hex = recordsTravelAsHex(session);
    VerifiedRecord found;
    std::string record;
    // The filter on the verdict makes a refused record, a missing record and an unknown id look
    // alike to the caller: no row.
    session << std::string("SELECT r.name, ") + (hex ? "encode(v.record, 'hex')" : "v.record") +
                   " FROM replays v JOIN results r ON r.id = v.result_id"
                   " WHERE v.result_id = :id AND v.verdict = 'verified'",
        soci::into(found.name), soci::into(record), soci::use(id);
    if (!session.got_data()) {
        return std::nullopt;
    }
    if (hex) {
        // Undoes the encode() of the query; unhex() throws on an odd length or a character that is
        // no hex digit.
        boost::algorithm::unhex(record, std::back_inserter(found.record));
    } else {
        found.record = std::move(record);
    }
    return found;
}

bool VerdictInsert::insert(const RecordVerdict& verdict, UtcMicros verifiedAt) {
    if (!recordInsert) {
        // Binds the addresses of the members, not their present values, so preparing before they
        // are assigned is fine: each execute() reads what they hold then. The members must stay
        // where they are for as long as the statement lives.
        recordInsert.emplace((session.prepare << insertReplaySql(session), soci::use(resultId),
                              soci::use(verdictText), soci::use(reason), soci::use(verifiedAtBound),
                              soci::use(record), soci::into(insertedId)));
    }
    resultId = verdict.resultId;
    verdictText = verdict.verified() ? "verified" : "refused";
    reason = verdict.refusal ? refusalName(*verdict.refusal) : "";
    verifiedAtBound = verifiedAt;
    record = recordParameter(session, verdict.record);
    // True when a row came back, that is, when the id was returned because the record went in;
    // false when the result had one already.
    const bool inserted = recordInsert->execute(true);
    // Steps past the single row to end the statement, as SQLite does not commit while a write is
    // unfinished.
    recordInsert->fetch();
    // A record that was not stored must not mark its result: if the first was refused and a second
    // verifies, the stored verdict stays "refused" and the mark stays unset.
    if (inserted && verdict.verified()) {
        markVerified();
    }
    return inserted;
}

void VerdictInsert::markVerified() {
    if (!verifiedMark) {
        // Shares the bound `resultId` with the insert, so it marks the result that insert() has
        // just set.
        verifiedMark.emplace((session.prepare << "UPDATE results SET verified = 1 WHERE id = :id",
                              soci::use(resultId)));
    }
    verifiedMark->execute(true);
}

} // namespace vintor::server
