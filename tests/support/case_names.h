#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vintor::test {

/// A case's own words as a test name, which may hold only letters, digits and underscores:
/// everything else becomes an underscore.
inline std::string caseName(std::string_view words) {
    std::string name;
    for (const char c : words) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

} // namespace vintor::test
