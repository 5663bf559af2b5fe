#include "percent_encoding.h"
#include "running_server.h"
#include "submission.h"

#include <gtest/gtest.h>

namespace vintor::server {
namespace {

class SubmissionCheckTest : public testing::Test {
protected:
    const ScoreCeiling* ceiling = &test::sharedCeiling();
};

struct QueryCase {
    std::string query;
    unsigned status;
    std::string reason;
};

// Catches a refusal that goes unnoticed or comes with the wrong status or reason: each field
// wrong in each way, and the query shapes around them.
TEST_F(SubmissionCheckTest, RefusesEveryBadFieldWithItsReason) {
    const std::string name36(36, 'a');
    const std::string name37(37, 'a');
    const std::vector<QueryCase> cases{
        {"score=1&level=1", 400, "name is missing"},
        {"name=a&level=1", 400, "score is missing"},
        {"name=a&score=1", 400, "level is missing"},
        {"name=&score=1&level=1", 400, "name is empty"},
        {"name=" + name37 + "&score=1&level=1", 400, "name is longer than 36 characters"},
        {"name=%41%4&score=1&level=1", 400, "name has a bad percent-encoding"},
        {"name=%zz&score=1&level=1", 400, "name has a bad percent-encoding"},
        {"name=a%0Ab&score=1&level=1", 400, "name has control characters"},
        {"name=a%7Fb&score=1&level=1", 400, "name has control characters"},
        {"name=a%98b&score=1&level=1", 400, "name is not Windows-1251 text"},
        {"name=a&score=x1&level=1", 400, "score is not a whole number from 0 to 2147483647"},
        {"name=a&score=-1&level=1", 400, "score is not a whole number from 0 to 2147483647"},
        {"name=a&score=&level=1", 400, "score is not a whole number from 0 to 2147483647"},
        {"name=a&score=2147483648&level=1000", 400,
         "score is not a whole number from 0 to 2147483647"},
        {"name=a&score=1&level=0", 400, "level is not a whole number from 1 to 1000"},
        {"name=a&score=1&level=1001", 400, "level is not a whole number from 1 to 1000"},
        {"name=a&score=1&level=1.5", 400, "level is not a whole number from 1 to 1000"},
        {"name=a&name=b&score=1&level=1", 400, "name is given more than once"},
        {"name=a&score=" + std::to_string(ceiling->at(1) + 1) + "&level=1", 422,
         "score is out of reach at level 1"},
        {"name=" + name36 + "&score=" + std::to_string(ceiling->at(1)) + "&level=1", 200, "OK"},
        {"level=3&score=0&name=a&extra=1", 200, "OK"},
    };
    for (const QueryCase& c : cases) {
        const SubmissionCheck check = checkSubmission(c.query, *ceiling);
        EXPECT_EQ(check.status, c.status) << c.query;
        EXPECT_EQ(check.reason, c.reason) << c.query;
        EXPECT_EQ(check.submission.has_value(), c.status == 200) << c.query;
    }
}

// Catches a decoder that keeps the game's Windows-1251 bytes or loses the solidus it sends
// for a backslash.
TEST_F(SubmissionCheckTest, TurnsTheGamesWindows1251NameIntoUtf8) {
    const SubmissionCheck check =
        checkSubmission("name=%C8%E3%EE%F0%FC%2Fx%88%B9&score=5&level=2", *ceiling);
    ASSERT_TRUE(check.submission);
    EXPECT_EQ(check.submission->name, "Игорь/x€№");
    EXPECT_EQ(check.submission->score, 5);
    EXPECT_EQ(check.submission->level, 2);
}

// Catches a decoder that turns '+' into a space as forms do: the game encodes every byte but
// letters, digits and "-._~", so a plus that arrives bare is a plus.
TEST(PercentDecode, DecodesOnlyPercentSequences) {
    EXPECT_EQ(percentDecode("a+b%20c%2b%2B"), "a+b c++");
    EXPECT_EQ(percentDecode("%00"), std::string(1, '\0'));
    EXPECT_EQ(percentDecode("%"), std::nullopt);
    EXPECT_EQ(percentDecode("%g0"), std::nullopt);
}

} // namespace
} // namespace vintor::server
