#pragma once

#include "results_table.h"

#include <optional>
#include <soci/soci.h>
#include <string>

namespace vintor::server {

/// What a record handed in for a result is held against.
struct ResultProof {
    int score = 0;
    int level = 0;
    /// Empty for a result stored before results had tokens.
    std::string token;
    /// The result has a record already, verified or not.
    bool hasRecord = false;
};

/// The stored result `id` with its token; nothing when there is no such result.
std::optional<ResultProof> resultProof(soci::session& session, long long id);

/// A verified result's record and its player's name, as they are served.
struct VerifiedRecord {
    std::string name;
    /// The record's bytes.
    std::string record;
};

/// The record of the result `id` when it is verified; nothing when there is none or it was
/// refused.
std::optional<VerifiedRecord> verifiedRecord(soci::session& session, long long id);

/// The insert of a record and its verdict, binding :result_id, :verdict, :reason, :verified_at
/// and :record, which does nothing when the result has a record already (the first one stays)
/// and otherwise returns the result's id.
std::string insertReplaySql(const soci::session& session);

/// A record's bytes as insertReplaySql() takes them on `session`.
std::string recordParameter(const soci::session& session, const std::string& record);

} // namespace vintor::server
