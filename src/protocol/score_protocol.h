#pragma once

#include "game/replay_format.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

/// What the game and the score server agree on: where results go and the page lives, the bounds
/// of each field and where a server listens unless told otherwise. Plain C++, so that the server
/// links it as well as the game.
namespace vintor::score_protocol {

/// GET with "?name=…&score=…&level=…" stores a result.
inline constexpr std::string_view submissionPath = "/vintor3/vintorik3.php";
/// GET, optionally with "?period=day|week|all" and "verified=1", is the high-score page.
inline constexpr std::string_view pagePath = "/vintor3/index.php";
/// POST with the stored result's cookie and a game's record as the body hands the record in for
/// verification; GET of this path, "/" and a result's id serves a verified result's record.
inline constexpr std::string_view replayPath = "/vintor3/replay";
/// The media type of a game's record, on its way up and down.
inline constexpr std::string_view replayContentType = "application/vnd.vintor.replay";
/// A record's bytes; longer ones are refused unread, as the record format says.
inline constexpr std::size_t largestReplay = maxRecordBytes;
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

inline constexpr std::string_view defaultHost = "127.0.0.1";
inline constexpr unsigned short defaultPort = 8077;

} // namespace vintor::score_protocol
