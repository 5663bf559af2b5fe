#pragma once

#include "game/replay_format.h"
#include "text/plain_text.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

/// What the game and the score server agree on: where results go and the page lives, the bounds
/// of each field and where a server listens unless told otherwise. Plain C++, so that the server
/// links it as well as the game.
namespace vintor::score_protocol {

/// GET with "?name=…&score=…&level=…" stores a result.
inline constexpr std::string_view submissionPath = "/vintor3/vintorik3.php";
/// GET, optionally with "?period=day|week|all" and "verified=0|1", is the high-score page: the
/// verified results, or every result with "verified=0".
inline constexpr std::string_view pagePath = "/vintor3/index.php";
/// POST with the stored result's cookie and a game's record as the body hands the record in for
/// verification; GET of this path, "/" and a result's id serves a verified result's record.
inline constexpr std::string_view replayPath = "/vintor3/replay";
/// POST, with no body, issues a game ticket: a text/plain token that names the seed the next game
/// starts from and proves that this server chose it, when.
inline constexpr std::string_view ticketPath = "/vintor3/ticket";
/// The folder of the game that plays in a browser: the page at the folder itself, its files below.
inline constexpr std::string_view playPath = "/vintor3/play/";
/// The media type of a game's record, on its way up and down.
inline constexpr std::string_view replayContentType = "application/vnd.vintor.replay";
/// Whether a Content-Type value names a game's record.
inline bool isReplayContentType(std::string_view contentType) {
    return text::namesMediaType(contentType, replayContentType);
}
/// A record's bytes; longer ones are refused unread, as the record format says.
inline constexpr std::size_t largestReplay = maxRecordBytes;
/// The request header field that carries a result's game ticket, as the server issued it: the
/// result stored with it claims the ticket, and only that result's record can prove its game.
inline constexpr std::string_view ticketField = "Vintor-Ticket";
/// The header field of a served record that names its player: UTF-8, percent-encoded.
inline constexpr std::string_view replayPlayerField = "Vintor-Player";

/// Characters of a name; each travels as one Windows-1251 byte.
inline constexpr int longestName = 36;
/// Scores are 32-bit signed on the game's side.
inline constexpr std::int32_t highestScore = std::numeric_limits<std::int32_t>::max();
/// No schedule of the game runs further than this.
inline constexpr int highestLevel = 1000;

/// The cookie a stored result's reply sets, naming the result's id and a token that proves its
/// sender (the game keeps it as it comes); a page request that carries it shows that result
/// marked as the player's own, whichever server of several answers it, and a record handed in
/// with it is taken for that result.
inline constexpr std::string_view resultCookie = "vintor_result";

/// What a ticket token says: "1.<id>.<seed>.<issued>.<mac>", the id and the seed 16 lower-case
/// hex digits each, the time of issue in ms since 1970 in decimal, and the server's MAC over
/// everything before its dot in 64 lower-case hex digits. Only the server can check the MAC.
struct TicketFields {
    std::uint64_t id = 0;
    std::uint64_t seed = 0;
    std::int64_t issuedMs = 0;
    /// The part the MAC covers, and the MAC's hex digits, as they stand in the token.
    std::string_view signedPart;
    std::string_view mac;
};

inline constexpr std::string_view ticketVersion = "1";
inline constexpr std::size_t ticketNumberDigits = 16;
inline constexpr std::size_t ticketMacDigits = 64;

namespace detail {

/// Takes the text before the next dot off `rest`; all of it when there is none.
constexpr std::string_view takeField(std::string_view& rest) {
    const std::size_t dot = rest.find('.');
    const std::string_view field = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    return field;
}

constexpr bool isLowerHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

/// Plain decimal or hex digits, all of `text`, within the type's range.
template <class Number> std::optional<Number> readDigits(std::string_view text, int base) {
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace detail

/// The fields of a ticket token of the right form; nothing for anything else. Says nothing of
/// whether the server issued it.
inline std::optional<TicketFields> readTicket(std::string_view token) {
    std::string_view rest = token;
    const std::string_view version = detail::takeField(rest);
    const std::string_view id = detail::takeField(rest);
    const std::string_view seed = detail::takeField(rest);
    const std::string_view issued = detail::takeField(rest);
    const std::string_view mac = rest;
    const bool decimal = !issued.empty() && issued.size() <= 15 && issued.front() != '0' &&
                         issued.find_first_not_of("0123456789") == std::string_view::npos;
    if (version != ticketVersion || !detail::isLowerHex(id, ticketNumberDigits) ||
        !detail::isLowerHex(seed, ticketNumberDigits) || !decimal ||
        !detail::isLowerHex(mac, ticketMacDigits)) {
        return std::nullopt;
    }
    TicketFields fields;
    fields.id = detail::readDigits<std::uint64_t>(id, 16).value_or(0);
    fields.seed = detail::readDigits<std::uint64_t>(seed, 16).value_or(0);
    fields.issuedMs = detail::readDigits<std::int64_t>(issued, 10).value_or(0);
    fields.signedPart = token.substr(0, token.size() - mac.size() - 1);
    fields.mac = mac;
    return fields;
}

/// The seed a ticket token names, for the game that starts from it; nothing for a token of
/// another form.
inline std::optional<std::uint64_t> ticketSeed(std::string_view token) {
    const std::optional<TicketFields> fields = readTicket(token);
    return fields ? std::optional<std::uint64_t>(fields->seed) : std::nullopt;
}

inline constexpr std::string_view defaultHost = "127.0.0.1";
inline constexpr unsigned short defaultPort = 8077;

} // namespace vintor::score_protocol
