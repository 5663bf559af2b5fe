#pragma once

#include <array>

namespace vintor {

/// The languages the game's own words are written in: Russian, as they were first written, and
/// English.
enum class TextLanguage {
    russian,
    english,
};

inline constexpr std::array textLanguages{TextLanguage::russian, TextLanguage::english};

} // namespace vintor
