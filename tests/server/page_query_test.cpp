#include "page_query.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::server {
namespace {

struct PageQueryCase {
    std::string query;
    /// Empty when the query is read.
    std::string problem;
    Period period = Period::all;
    bool verifiedOnly = false;
};

// Catches a page query read into the wrong page, a value outside the known ones taken, and a
// key given twice or unknown let through: each query gives its page or its refusal.
TEST(PageQuery, ReadsThePeriodAndTheFilterOrSaysWhatIsWrong) {
    const std::string badPeriod = "period is not day, week or all";
    const std::string badFilter = "verified is not 0 or 1";
    const std::vector<PageQueryCase> cases{
        {"", "", Period::all, true},
        {"period=day", "", Period::day, true},
        {"period=day&verified=0", "", Period::day, false},
        {"period=week&verified=1", "", Period::week, true},
        {"verified=1&period=all", "", Period::all, true},
        {"verified=0", "", Period::all, false},
        {"period=month", badPeriod},
        {"period=", badPeriod},
        {"period", badPeriod},
        {"period=day&period=week", badPeriod},
        {"sort=score", badPeriod},
        {"verified=yes", badFilter},
        {"verified=1&verified=1", badFilter},
        {"period=DAY", badPeriod},
    };
    for (const PageQueryCase& c : cases) {
        const PageQueryCheck check = readPageQuery(c.query);
        EXPECT_EQ(check.problem, c.problem) << c.query;
        ASSERT_EQ(check.query.has_value(), c.problem.empty()) << c.query;
        if (check.query) {
            EXPECT_EQ(check.query->period, c.period) << c.query;
            EXPECT_EQ(check.query->verifiedOnly, c.verifiedOnly) << c.query;
        }
    }
}

} // namespace
} // namespace vintor::server
