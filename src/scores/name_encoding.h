#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace vintor {

/// The character's byte in the Windows-1251 code page, or nothing when the page has none.
std::optional<std::uint8_t> windows1251Code(QChar character);

/// Whether the name field keeps a typed character of this Windows-1251 code. Control codes
/// always pass; spaces, URL delimiters and Russian letters do not.
bool nameFieldAccepts(std::uint8_t code);

/// The submission's request target:
/// "/vintor3/vintorik3.php?name=<name>&score=<score>&level=<level>", the name as Windows-1251 bytes
/// with "\" turned into "/", percent-encoded (upper-case hex) except for the unreserved characters
/// A-Z a-z 0-9 - . _ ~.
std::string resultTarget(const QString& name, std::int32_t score, std::int32_t level);

/// The player's name as a served record's header field gives it: percent-encoded UTF-8, cut to
/// the longest name a player can have; bytes that are not UTF-8 become replacement characters
/// and control characters spaces, so that the name stays one line of text.
QString playerNameFromField(const QByteArray& field);

} // namespace vintor
