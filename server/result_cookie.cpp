/*
 * Writes, reads and checks the cookie that ties a browser to its stored result. Reading is strict
 * about form: an unusable id also discards the token, so a token is never returned without an id.
 * Form is all that is checked here; whether a token belongs to the result is for sameToken() to
 * tell, given the stored one.
 */
#include "result_cookie.h"

#include "key_value_pairs.h"
#include "protocol/score_protocol.h"
#include "random_bytes.h"

#include <algorithm>
#include <array>
#include <boost/algorithm/hex.hpp>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace vintor::server {

namespace {

/// No id has more digits than this; longer values are no id of ours.
constexpr std::size_t longestId = 18;

} // namespace

std::optional<long long> readResultId(std::string_view text) {
    long long id = 0;
    // Refuses "", "0", "007", "+5" and "12a". At most 18 digits also means that the value fits a
    // long long, so the conversion below cannot overflow.
    const bool digitsOnly = !text.empty() && text.size() <= longestId && text.front() != '0' &&
                            std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) {
        return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

ResultCookie readResultCookie(std::string_view cookies) {
    while (!cookies.empty()) {
        KeyValue pair = takeKeyValue(cookies, ';');
        // Cookies are separated by "; ", so each key after the first starts with a space.
        while (pair.key.starts_with(' ')) {
            pair.key.remove_prefix(1);
        }
        if (!pair.value || pair.key != score_protocol::resultCookie) {
            continue;
        }
        const std::string_view value = *pair.value;
        const std::size_t dot = value.find('.');
        const std::optional<long long> id = readResultId(value.substr(0, dot));
        // Without a dot, substr(0, npos) above takes the whole value as the id, and the token is
        // empty.
        const std::string_view token =
            dot == std::string_view::npos ? std::string_view() : value.substr(dot + 1);
        // The first cookie of this name decides, even when it is malformed. The token is a view
        // into `cookies`, which must outlive it.
        return {id.value_or(0), id && isResultToken(token) ? token : std::string_view()};
    }
    return {};
}

std::string resultCookieValue(long long id, std::string_view token) {
    return std::to_string(id) + "." + std::string(token);
}

std::string newResultToken() {
    // 32 digits at two a byte: 16 random bytes.
    std::array<std::uint8_t, resultTokenDigits / 2> bits{};
    fillRandom(bits);
    std::string token;
    boost::algorithm::hex_lower(bits.begin(), bits.end(), std::back_inserter(token));
    return token;
}

bool isResultToken(std::string_view token) {
    return token.size() == resultTokenDigits && std::ranges::all_of(token, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool sameToken(std::string_view sent, std::string_view stored) {
    // Keeps the loop within both strings, and makes an empty stored token match nothing, not even
    // another empty one.
    if (sent.size() != resultTokenDigits || stored.size() != resultTokenDigits) {
        return false;
    }
    unsigned difference = 0;
    for (std::size_t index = 0; index < resultTokenDigits; ++index) {
        // Gathers every differing bit instead of leaving at the first, so all 32 digits are always
        // read.
        difference |= static_cast<unsigned char>(sent[index] ^ stored[index]);
    }
    return difference == 0;
}

} // namespace vintor::server
