#include "replays_table.h"

#include <boost/algorithm/hex.hpp>
#include <iterator>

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
    boost::algorithm::hex_lower(record, std::back_inserter(hex));
    return hex;
}

} // namespace

std::optional<ResultProof> resultProof(soci::session& session, long long id) {
    ResultProof proof;
    soci::indicator tokenState = soci::i_null;
    int hasRecord = 0;
    session << "SELECT r.score, r.level, r.token, CASE WHEN EXISTS (SELECT 1 FROM replays"
               " WHERE result_id = r.id) THEN 1 ELSE 0 END FROM results r WHERE r.id = :id",
        soci::into(proof.score), soci::into(proof.level), soci::into(proof.token, tokenState),
        soci::into(hasRecord), soci::use(id);
    if (!session.got_data()) {
        return std::nullopt;
    }
    if (tokenState != soci::i_ok) {
        proof.token.clear();
    }
    proof.hasRecord = hasRecord != 0;
    return proof;
}

std::optional<VerifiedRecord> verifiedRecord(soci::session& session, long long id) {
    const bool hex = recordsTravelAsHex(session);
    VerifiedRecord found;
    std::string record;
    session << std::string("SELECT r.name, ") + (hex ? "encode(v.record, 'hex')" : "v.record") +
                   " FROM replays v JOIN results r ON r.id = v.result_id"
                   " WHERE v.result_id = :id AND v.verdict = 'verified'",
        soci::into(found.name), soci::into(record), soci::use(id);
    if (!session.got_data()) {
        return std::nullopt;
    }
    if (hex) {
        boost::algorithm::unhex(record, std::back_inserter(found.record));
    } else {
        found.record = std::move(record);
    }
    return found;
}

bool VerdictInsert::insert(const RecordVerdict& verdict, UtcMicros verifiedAt) {
    if (!recordInsert) {
        recordInsert.emplace((session.prepare << insertReplaySql(session), soci::use(resultId),
                              soci::use(verdictText), soci::use(reason), soci::use(verifiedAtBound),
                              soci::use(record), soci::into(insertedId)));
    }
    resultId = verdict.resultId;
    verdictText = verdict.verified ? "verified" : "refused";
    reason = verdict.reason;
    verifiedAtBound = verifiedAt;
    record = recordParameter(session, verdict.record);
    const bool inserted = recordInsert->execute(true);
    recordInsert->fetch();
    if (inserted && verdict.verified) {
        markVerified();
    }
    return inserted;
}

void VerdictInsert::markVerified() {
    if (!verifiedMark) {
        verifiedMark.emplace((session.prepare << "UPDATE results SET verified = 1 WHERE id = :id",
                              soci::use(resultId)));
    }
    verifiedMark->execute(true);
}

} // namespace vintor::server
