#pragma once

#include <string>
#include <string_view>

namespace vintor {

/// The HTML with every start tag left out that would open an element deeper than `deepest`,
/// so that a parser never holds more open elements than that, whatever the page nests. Depth
/// is reckoned the way browsers build the tree, closely enough for that: paragraphs, list items,
/// cells and rows close their predecessors, void and raw-text elements open nothing, and an end
/// tag closes up to its element (one that closes nothing is left out). Text, comments and every
/// other tag pass unchanged.
std::string limitNesting(std::string_view html, int deepest);

} // namespace vintor
