/*
 * Converts between raw bytes and %XX text one byte at a time, each function building a new string;
 * neither checks that the bytes form valid UTF-8.
 */
#include "percent_encoding.h"

#include <algorithm>
#include <boost/algorithm/hex.hpp>
#include <cctype>
#include <iterator>

namespace vintor::server {

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            // A plus sign stays a plus; it is not read as a space.
            decoded += text[at];
            continue;
        }
        // Near the end of the text substr yields fewer than two characters, so "%4" fails the size
        // test below instead of reading past the end.
        const std::string_view digits = text.substr(at + 1, 2);
        const bool hex = digits.size() == 2 && std::ranges::all_of(digits, [](char c) {
                             return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                         });
        if (!hex) {
            return std::nullopt;
        }
        boost::algorithm::unhex(digits.begin(), digits.end(), std::back_inserter(decoded));
        // Lands on the second digit; the loop's own step then moves past it.
        at += 2;
    }
    return decoded;
}

std::string percentEncode(std::string_view bytes) {
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        const bool unreserved = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
            continue;
        }
        encoded += '%';
        boost::algorithm::hex(&c, &c + 1, std::back_inserter(encoded));
    }
    return encoded;
}

} // namespace vintor::server
