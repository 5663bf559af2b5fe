#pragma once

#include "score_ceiling.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// One result as the game sends it, the name already turned into UTF-8.
struct Submission {
    std::string name;
    std::int32_t score = 0;
    std::int32_t level = 0;
    /// The id, in hex, of the sound ticket the game sent with the result, which the result
    /// claims as it is stored; empty when there was none.
    std::string ticketId;
};

/// What a submission request comes to: a result to store, or the HTTP status and the
/// one-line reason it is refused with.
struct SubmissionCheck {
    std::optional<Submission> submission;
    unsigned status = 0;
    std::string reason;
};

/// Reads name, score and level from the query of a submission ("name=…&score=…&level=…").
/// Unknown keys are ignored; a key given twice is refused.
SubmissionCheck checkSubmission(std::string_view query, const ScoreCeiling& ceiling);

/// Windows-1251 bytes as UTF-8; nullopt for a byte that code page leaves unassigned.
std::optional<std::string> utf8FromWindows1251(std::string_view bytes);

} // namespace vintor::server
