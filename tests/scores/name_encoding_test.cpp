#include "scores/name_encoding.h"

#include <array>
#include <gtest/gtest.h>

namespace vintor {
namespace {

/// "A8", as codes are written in the Windows-1251 table.
std::string hex(unsigned value) {
    return QString::number(value, 16).toUpper().rightJustified(2, u'0').toStdString();
}

struct CodeRun {
    std::uint8_t first;
    std::uint8_t last;
    bool accepted;
};

/// The name field's filter over all 256 Windows-1251 codes, run by run.
constexpr std::array<CodeRun, 23> typedCodes{{
    {0x00, 0x1F, true},  // control characters: Backspace, Enter, the clipboard keys
    {0x20, 0x26, false}, // space ! " # $ % &
    {0x27, 0x29, true},  // ' ( )
    {0x2A, 0x2C, false}, // * + ,
    {0x2D, 0x2D, true},  // -
    {0x2E, 0x2F, false}, // . /
    {0x30, 0x39, true},  // digits
    {0x3A, 0x3C, false}, // : ; <
    {0x3D, 0x3D, true},  // =
    {0x3E, 0x40, false}, // > ? @
    {0x41, 0x5A, true},  // A-Z
    {0x5B, 0x5B, false}, // [
    {0x5C, 0x5C, true},  // backslash
    {0x5D, 0x5E, false}, // ] ^
    {0x5F, 0x5F, true},  // _
    {0x60, 0x60, false}, // `
    {0x61, 0x7A, true},  // a-z
    {0x7B, 0x7E, false}, // { | } ~
    {0x7F, 0xA7, true},  // DEL, €, dashes, §, Ђ, Љ, Ў, Ґ
    {0xA8, 0xA8, false}, // Ё
    {0xA9, 0xB7, true},  // «, °, ±, Є, Ї, І, µ
    {0xB8, 0xB9, false}, // ё №
    {0xBA, 0xBF, true},  // є » ј Ѕ ѕ ї
}};

// Catches a filter that lets through a space, a URL delimiter, a Russian letter, or that drops
// a code at the edge of an allowed run.
TEST(NameFieldFilter, AcceptsExactlyTheAllowedCodes) {
    unsigned next = 0;
    for (const CodeRun& run : typedCodes) {
        ASSERT_EQ(run.first, next) << "the runs must cover every code in order";
        for (unsigned code = run.first; code <= run.last; ++code) {
            EXPECT_EQ(nameFieldAccepts(static_cast<std::uint8_t>(code)), run.accepted)
                << "code " << hex(code);
        }
        next = run.last + 1u;
    }
    for (unsigned code = next; code <= 0xFF; ++code) { // the Russian letters А-Я, а-я
        EXPECT_FALSE(nameFieldAccepts(static_cast<std::uint8_t>(code))) << "code " << hex(code);
    }
}

struct CodeCase {
    char16_t character;
    std::optional<std::uint8_t> code;
};

// Catches a code page other than Windows-1251, and characters without a code that are turned
// into a substitute byte instead of being refused.
TEST(Windows1251Code, GivesThePageByteOrNothing) {
    const CodeCase cases[] = {
        {u'\b', 0x08},         {u'A', 0x41},
        {u'\\', 0x5C},         {u'\x7F', 0x7F},
        {u'€', 0x88},          {u'Ђ', 0x80},
        {u'Ё', 0xA8},          {u'«', 0xAB},
        {u'ё', 0xB8},          {u'№', 0xB9},
        {u'ї', 0xBF},          {u'А', 0xC0},
        {u'я', 0xFF},          {u'ä', std::nullopt},
        {u'中', std::nullopt}, {u'\xD83D', std::nullopt}, // half of a surrogate pair
    };
    for (const CodeCase& test : cases) {
        EXPECT_EQ(windows1251Code(QChar(test.character)), test.code) << "U+" << hex(test.character);
    }
}

struct TargetCase {
    QString name;
    std::int32_t score;
    std::int32_t level;
    std::string query;
};

// Catches names that add or cut a query parameter, lower-case or UTF-8 escapes, a backslash
// that reaches the server, and scores written other than in plain decimal.
TEST(ResultTarget, EncodesTheNameAsWindows1251BytesAndTheNumbersInDecimal) {
    const TargetCase cases[] = {
        {"Vasya_1-2.3~x", 125, 4, "name=Vasya_1-2.3~x&score=125&level=4"},
        {"a\\b\\", 0, 1, "name=a%2Fb%2F&score=0&level=1"},
        {"A&score=9#x%y+z", 7, 2, "name=A%26score%3D9%23x%25y%2Bz&score=7&level=2"},
        {"a b/c?d", 10, 3, "name=a%20b%2Fc%3Fd&score=10&level=3"},
        {"(it's)=", 5, 1, "name=%28it%27s%29%3D&score=5&level=1"},
        {QString::fromUtf8("Вася"), 2147483647, 100,
         "name=%C2%E0%F1%FF&score=2147483647&level=100"},
        {QString::fromUtf8("€№Ё«»§"), 1, 1, "name=%88%B9%A8%AB%BB%A7&score=1&level=1"},
        {QString::fromUtf8("a中b😀cä"), 3, 1, "name=abc&score=3&level=1"},
    };
    for (const TargetCase& test : cases) {
        EXPECT_EQ(resultTarget(test.name, test.score, test.level),
                  "/vintor3/vintorik3.php?" + test.query)
            << test.name.toStdString();
    }
}

} // namespace
} // namespace vintor
