#include "page_language.h"
#include "score_page.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vintor::server {
namespace {

struct LanguageCase {
    std::string acceptLanguage;
    PageLanguage language;
};

// Catches a page in the wrong language: weights ignored or misread, the earlier of equal ranges
// losing, a refused language (q=0) taken, another language or "*" taken for English, or ranges
// read past the first few.
TEST(PageLanguage, PicksTheMostWantedOfOursAndRussianOtherwise) {
    std::string manyRanges;
    for (int i = 0; i < 16; ++i) {
        manyRanges += "de;q=0.9, ";
    }
    const std::vector<LanguageCase> cases{
        {"", PageLanguage::russian},
        {"en", PageLanguage::english},
        {"EN-us", PageLanguage::english},
        {"ru", PageLanguage::russian},
        {"en-GB,en;q=0.9,ru;q=0.8", PageLanguage::english},
        {"ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7", PageLanguage::russian},
        {"de-DE, en;q=0.5", PageLanguage::english},
        {"ru;q=0.5, en", PageLanguage::english},
        {"en;q=0.3, ru;q=0.31", PageLanguage::russian},
        {"ru, en", PageLanguage::russian},
        {"en, ru", PageLanguage::english},
        {"en;q=0", PageLanguage::russian},
        {"en;q=0.000, de", PageLanguage::russian},
        {"en ; q=1.0", PageLanguage::english},
        {"en;level=1;q=0.7", PageLanguage::english},
        {"en;q=x", PageLanguage::russian},
        {"*", PageLanguage::russian},
        {"fr, de, *;q=0.1", PageLanguage::russian},
        {"english", PageLanguage::russian},
        {"en-", PageLanguage::english},
        {",,;;,=,q=,", PageLanguage::russian},
        {manyRanges + "en", PageLanguage::russian},
    };
    for (const LanguageCase& c : cases) {
        EXPECT_EQ(pageLanguageOf(c.acceptLanguage), c.language) << '"' << c.acceptLanguage << '"';
    }
}

// Catches an English page that keeps Russian words, or a refusal kept with a record that is not
// said in English.
TEST(PageLanguage, WritesTheWholePageInEnglish) {
    const StoredResult result{7, "Ann", 120, 3, 1'800'000'000'000'000};
    const OwnResult own{result, "refused", {RecordRefusal::ticketExpired, {}}};
    for (const std::string& page : {renderScorePage({result}, {Period::week, false}, {7, true},
                                                    result.createdAt, &own, PageLanguage::english),
                                    renderScorePage({}, {Period::day, true}, {}, result.createdAt,
                                                    nullptr, PageLanguage::english)}) {
        for (std::size_t at = 0; at < page.size(); ++at) {
            // UTF-8 Cyrillic letters start with 0xD0 or 0xD1; "№" is the table's one sign.
            const auto byte = static_cast<unsigned char>(page[at]);
            ASSERT_FALSE(byte == 0xD0 || byte == 0xD1) << page.substr(at, 40);
        }
        EXPECT_NE(page.find("<title>Vintor 3.0 — high scores</title>"), std::string::npos);
    }
    const std::string listed = renderScorePage({result}, {Period::week, false}, {7, true},
                                               result.createdAt, &own, PageLanguage::english);
    EXPECT_NE(listed.find("The best of the last 7 days"), std::string::npos);
    EXPECT_NE(listed.find("your result"), std::string::npos);
    EXPECT_NE(listed.find("game record not accepted: the ticket has expired"), std::string::npos);
    EXPECT_NE(listed.find(">Score</th>"), std::string::npos);
}

} // namespace
} // namespace vintor::server
