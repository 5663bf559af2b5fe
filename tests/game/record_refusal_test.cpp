#include "game/record_refusal.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string_view>

namespace vintor {
namespace {

/// Whether `text` holds a Cyrillic letter: in UTF-8 they start with 0xD0 or 0xD1.
bool hasCyrillic(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0xD0 || byte == 0xD1;
    });
}

/// Whether `name` is fit for storage: lower-case ASCII letters and dashes.
bool isStorageName(std::string_view name) {
    return !name.empty() &&
           std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// Catches a refusal without its words in a language, two refusals stored or said alike, a name
// that does not read back as its refusal, and words put in the other language's place.
TEST(RecordRefusal, EveryCodeHasAStoredNameAndItsWordsInEachLanguage) {
    std::set<std::string_view> names;
    std::array<std::set<std::string_view>, textLanguages.size()> said;
    for (std::size_t index = 0; index < refusalCount; ++index) {
        const auto refusal = static_cast<RecordRefusal>(index);
        const std::string_view name = refusalName(refusal);
        EXPECT_TRUE(isStorageName(name)) << index << ": " << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(refusalNamed(name), refusal) << name;
        for (const TextLanguage language : textLanguages) {
            const std::string_view text = refusalText(refusal, language);
            EXPECT_FALSE(text.empty()) << name;
            EXPECT_TRUE(said[static_cast<std::size_t>(language)].insert(text).second) << text;
            EXPECT_EQ(hasCyrillic(text), language == TextLanguage::russian) << name << ": " << text;
        }
    }
    EXPECT_EQ(refusalNamed("запись повреждена"), std::nullopt);
    EXPECT_EQ(refusalNamed(""), std::nullopt);
}

} // namespace
} // namespace vintor
