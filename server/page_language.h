#pragma once

#include "game/text_language.h"

#include <array>
#include <string_view>

namespace vintor::server {

/// The languages the page is written in: the game's own, so that its refusals read as the
/// game words them.
using PageLanguage = TextLanguage;

inline constexpr std::array pageLanguages = textLanguages;

/// The language a request's Accept-Language field prefers among ours: the one of the highest
/// weight, the earlier of equals; Russian when the field names neither. Reads at most the
/// first few language ranges of the field.
PageLanguage pageLanguageOf(std::string_view acceptLanguage);

} // namespace vintor::server
