#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// What the result cookie says: "<id>.<token>". The id alone marks the sender's row on the page;
/// the token proves that a record handed in comes from the sender of that result.
struct ResultCookie {
    /// 0 when there is no cookie or its id is unusable.
    long long id = 0;
    /// Empty when the cookie has none of the right form.
    std::string_view token;
};

/// The result cookie among `cookies` (a Cookie header field's value).
ResultCookie readResultCookie(std::string_view cookies);

/// The value of the result cookie for the stored result `id`.
std::string resultCookieValue(long long id, std::string_view token);

/// A result's id as it is written in a cookie or an address: plain decimal digits without a
/// leading zero, above 0; nothing for anything else.
std::optional<long long> readResultId(std::string_view text);

/// Hex digits of a result's token: 128 random bits.
inline constexpr std::size_t resultTokenDigits = 32;

/// A fresh token for a stored result, from the system's random source, in lower-case hex. Only
/// the sender learns it, through the result cookie, and shows it again to hand in the record of
/// that game.
std::string newResultToken();

/// Whether `token` has the form of a result token.
bool isResultToken(std::string_view token);

/// Compares two tokens in a time that does not depend on where they differ, so that a forger
/// cannot find a token digit by digit from how long a refusal takes.
bool sameToken(std::string_view sent, std::string_view stored);

} // namespace vintor::server
