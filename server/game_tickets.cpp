/*
 * Issues and checks signed game tickets without keeping a record of them. A ticket is a text of
 * version, two random numbers and issue time, joined by dots, with a MAC of that text at its end.
 * Checking splits the token, computes the MAC again from the signed text and compares the two, so
 * issuer and checker must hold the same secret.
 */
#include "game_tickets.h"

#include "random_bytes.h"

#include <boost/algorithm/hex.hpp>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace vintor::server {

namespace {

std::uint64_t randomNumber() {
    std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
    fillRandom(bytes);
    std::uint64_t number = 0;
    for (const std::uint8_t byte : bytes) {
        // The first byte ends up highest: 0x01 then 0x02 give 0x0102 after two rounds.
        number = number << 8U | byte;
    }
    return number;
}

} // namespace

std::string ticketNumberHex(std::uint64_t number) {
    // The extra place is for the zero that snprintf writes at the end, which the returned string
    // leaves out; 255 gives 00000000000000ff.
    std::array<char, score_protocol::ticketNumberDigits + 1> digits{};
    std::snprintf(digits.data(), digits.size(), "%016" PRIx64, number);
    return {digits.data(), score_protocol::ticketNumberDigits};
}

TicketSecret newTicketSecret() {
    TicketSecret secret{};
    fillRandom(secret);
    return secret;
}

std::string GameTickets::issue(std::int64_t issuedMs) const {
    const std::string signedPart = std::string(score_protocol::ticketVersion) + "." +
                                   ticketNumberHex(randomNumber()) + "." +
                                   ticketNumberHex(randomNumber()) + "." + std::to_string(issuedMs);
    return signedPart + "." + mac(signedPart);
}

std::optional<score_protocol::TicketFields> GameTickets::check(std::string_view token) const {
    const std::optional<score_protocol::TicketFields> fields = score_protocol::readTicket(token);
    if (!fields) {
        return std::nullopt;
    }
    // Both sides are compared as text, so a MAC in upper-case hex does not match.
    const std::string expected = mac(fields->signedPart);
    // In a time that does not depend on where they differ: no MAC is found digit by digit.
    if (CRYPTO_memcmp(expected.data(), fields->mac.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    return fields;
}

std::string GameTickets::mac(std::string_view signedPart) const {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
             digest.data(), &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    std::string hex;
    // The buffer fits the largest digest, but only the 32 bytes SHA-256 wrote are turned into hex,
    // giving 64 digits.
    boost::algorithm::hex_lower(digest.begin(), digest.begin() + length, std::back_inserter(hex));
    return hex;
}

} // namespace vintor::server
