#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vintor::server {

/// Decodes %XX sequences; nullopt when a percent sign is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

/// Every byte but the letters, digits and "-._~" as %XX, upper-case.
std::string percentEncode(std::string_view bytes);

} // namespace vintor::server
