/*
 * Cuts key and value text into views of the caller's buffer, copying nothing, so the pieces must
 * not outlive it.
 */
#include "key_value_pairs.h"

#include <algorithm>

namespace vintor::server {

std::string_view takeItem(std::string_view& text, char separator) {
    const std::size_t end = std::min(text.find(separator), text.size());
    const std::string_view item = text.substr(0, end);
    // With no separator left, end is already the size, and the cap empties the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    return item;
}

KeyValue takeKeyValue(std::string_view& text, char separator) {
    const std::string_view item = takeItem(text, separator);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
        return {item, std::nullopt};
    }
    return {item.substr(0, equals), item.substr(equals + 1)};
}

} // namespace vintor::server
