#include "result_cookie.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::server {
namespace {

const std::string token(32, 'a');

struct CookieCase {
    const char* name;
    std::string cookies;
    long long id;
    std::string token;
};

// Catches a result cookie missed among others, an id read from a malformed value, and a token
// taken that is no token of ours: each cookie field gives the id and the token it holds.
TEST(ResultCookie, ReadsTheIdAndTokenOfTheResultCookieOnly) {
    const std::vector<CookieCase> cases{
        {"none", "", 0, ""},
        {"alone", "vintor_result=42." + token, 42, token},
        {"among others", "a=1; vintor_result=42." + token + "; b=2", 42, token},
        {"id only", "vintor_result=42", 42, ""},
        {"short token", "vintor_result=42.abc", 42, ""},
        {"upper-case token", "vintor_result=42." + std::string(32, 'A'), 42, ""},
        {"leading zero", "vintor_result=042." + token, 0, ""},
        {"zero", "vintor_result=0." + token, 0, ""},
        {"not a number", "vintor_result=x." + token, 0, ""},
        {"other name", "vintor_results=42." + token, 0, ""},
        {"no value first", "vintor_result; vintor_result=7." + token, 7, token},
        {"first counts", "vintor_result=7." + token + "; vintor_result=8." + token, 7, token},
    };
    for (const CookieCase& c : cases) {
        const ResultCookie cookie = readResultCookie(c.cookies);
        EXPECT_EQ(cookie.id, c.id) << c.name;
        EXPECT_EQ(cookie.token, c.token) << c.name;
    }
}

struct TokenPair {
    const char* name;
    std::string sent;
    std::string stored;
    bool same;
};

// Catches a comparison that takes a prefix, an empty stored token (a result from before tokens)
// or a token of another length as a match.
TEST(ResultCookie, SameTokenOnlyForTwoEqualTokensOfTheRightLength) {
    const std::string other = std::string(31, 'a') + "b";
    const std::vector<TokenPair> cases{
        {"equal", token, token, true},
        {"last digit differs", token, other, false},
        {"first digit differs", "b" + token.substr(1), token, false},
        {"nothing stored", token, "", false},
        {"nothing sent", "", token, false},
        {"both empty", "", "", false},
        {"prefix", token.substr(0, 16), token.substr(0, 16), false},
        {"longer", token + "a", token + "a", false},
    };
    for (const TokenPair& c : cases) {
        EXPECT_EQ(sameToken(c.sent, c.stored), c.same) << c.name;
    }
}

} // namespace
} // namespace vintor::server
