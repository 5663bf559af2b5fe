#pragma once

#include <optional>
#include <string_view>

namespace vintor::server {

/// One "key=value" item of a query or a Cookie field.
struct KeyValue {
    std::string_view key;
    /// Nothing when the item has no "=".
    std::optional<std::string_view> value;
};

/// Takes the text up to the first `separator` (or all of it) off the front of `text`.
std::string_view takeItem(std::string_view& text, char separator);

/// Takes the first item off `text` as takeItem() does and splits it at its first "=".
KeyValue takeKeyValue(std::string_view& text, char separator);

} // namespace vintor::server
