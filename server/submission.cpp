/*
 * Turns the raw query of a score submission into either a result to store or a status with a
 * one-line reason. The query is first split into undecoded views, then checked in a fixed order:
 * repeated keys, missing keys, the name, the score, the level, and last the score against the
 * ceiling for that level. The first failure ends the check and is the one reported. The views
 * point into the caller's query, which must outlive the call, while the result owns its strings.
 */
#include "submission.h"

#include "http_status.h"
#include "key_value_pairs.h"
#include "percent_encoding.h"
#include "protocol/score_protocol.h"

#include <algorithm>
#include <charconv>
#include <iconv.h>

namespace vintor::server {

namespace {

using namespace http_status;

using score_protocol::highestLevel;
using score_protocol::highestScore;
using score_protocol::longestName;

/// "<field> is not a whole number from <lowest> to <highest>"
std::string notInRange(std::string_view field, std::int64_t lowest, std::int64_t highest) {
    return std::string(field) + " is not a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest);
}

// An unset field means the key was absent; a set but empty one means it came without a value, so
// the two are refused with different reasons.
struct QueryValues {
    std::optional<std::string_view> name;
    std::optional<std::string_view> score;
    std::optional<std::string_view> level;
    std::string duplicate;
};

std::optional<std::string_view>* slotFor(QueryValues& values, std::string_view key) {
    if (key == "name") {
        return &values.name;
    }
    if (key == "score") {
        return &values.score;
    }
    if (key == "level") {
        return &values.level;
    }
    return nullptr;
}

QueryValues splitQuery(std::string_view query) {
    QueryValues values;
    // Ends because takeKeyValue cuts each pair it returns off the front of `query`.
    while (!query.empty()) {
        const KeyValue pair = takeKeyValue(query, '&');
        std::optional<std::string_view>* slot = slotFor(values, pair.key);
        if (slot == nullptr) {
            continue;
        }
        // Only the first repeated key is remembered: "level=1&level=2&name=a&name=b" reports
        // level. The later value still overwrites the slot, but checkSubmission refuses before
        // reading it. Unknown keys were skipped above, so they may repeat.
        if (slot->has_value() && values.duplicate.empty()) {
            values.duplicate = pair.key;
        }
        *slot = pair.value.value_or(std::string_view());
    }
    return values;
}

/// A whole number written in plain decimal digits, within [lowest, highest].
std::optional<std::int64_t> readNumber(std::string_view text, std::int64_t lowest,
                                       std::int64_t highest) {
    std::int64_t value = 0;
    // std::from_chars would take a leading minus sign, so "-5" is turned away here, as are "+5", "
    // 5" and empty text. Leading zeros pass: "007" reads as 7.
    const bool digitsOnly =
        !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone may still overflow: 99999999999999999999 does not fit 64 bits, and from_chars
    // reports that as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

/// Control characters of Windows-1251: C0 and DEL.
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

SubmissionCheck refuse(unsigned status, std::string reason) {
    return {std::nullopt, status, std::move(reason)};
}

/// The name's own checks; on success `utf8` holds it in UTF-8.
std::optional<std::string> nameProblem(std::string_view encoded, std::string& utf8) {
    // Decoding comes first so that the checks below see the real bytes: "%0A" becomes a line feed
    // and is refused as a control character.
    const std::optional<std::string> bytes = percentDecode(encoded);
    if (!bytes) {
        return "name has a bad percent-encoding";
    }
    if (bytes->empty()) {
        return "name is empty";
    }
    // Counted before the conversion, when one byte is one character; the UTF-8 name may take more
    // bytes than longestName.
    if (bytes->size() > static_cast<std::size_t>(longestName)) {
        return "name is longer than " + std::to_string(longestName) + " characters";
    }
    if (std::ranges::any_of(*bytes,
                            [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        return "name has control characters";
    }
    std::optional<std::string> converted = utf8FromWindows1251(*bytes);
    if (!converted) {
        return "name is not Windows-1251 text";
    }
    utf8 = std::move(*converted);
    return std::nullopt;
}

/// Closes the converter however the conversion ends.
class Converter {
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1, not null, and such a handle must not be closed.
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle; }

private:
    iconv_t handle;
};

} // namespace

std::optional<std::string> utf8FromWindows1251(std::string_view bytes) {
    const Converter converter("UTF-8", "WINDOWS-1251");
    if (!converter.valid()) {
        return std::nullopt;
    }
    // Cyrillic letters take two bytes in UTF-8, the euro sign and a few others three.
    std::string utf8(bytes.size() * 3, '\0');
    // iconv wants a pointer to non-const input, hence the copy.
    std::string input(bytes);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    // Drops the unused tail: one Cyrillic letter gets 3 bytes of room, fills 2 and leaves outLeft
    // at 1, so the size becomes 2.
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

SubmissionCheck checkSubmission(std::string_view query, const ScoreCeiling& ceiling) {
    const QueryValues values = splitQuery(query);
    if (!values.duplicate.empty()) {
        return refuse(badRequest, values.duplicate + " is given more than once");
    }
    if (!values.name) {
        return refuse(badRequest, "name is missing");
    }
    if (!values.score) {
        return refuse(badRequest, "score is missing");
    }
    if (!values.level) {
        return refuse(badRequest, "level is missing");
    }
    Submission submission;
    if (const std::optional<std::string> problem = nameProblem(*values.name, submission.name)) {
        return refuse(badRequest, *problem);
    }
    const std::optional<std::int64_t> score = readNumber(*values.score, 0, highestScore);
    if (!score) {
        return refuse(badRequest, notInRange("score", 0, highestScore));
    }
    const std::optional<std::int64_t> level = readNumber(*values.level, 1, highestLevel);
    if (!level) {
        return refuse(badRequest, notInRange("level", 1, highestLevel));
    }
    submission.score = static_cast<std::int32_t>(*score);
    submission.level = static_cast<std::int32_t>(*level);
    // The level is known to be in range before the ceiling is looked up. A score equal to the
    // ceiling is accepted.
    if (*score > ceiling.at(submission.level)) {
        return refuse(unreachableScore,
                      "score is out of reach at level " + std::to_string(submission.level));
    }
    return {std::move(submission), ok, "OK"};
}

} // namespace vintor::server
