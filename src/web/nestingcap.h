#pragma once

#include <string>

namespace web {

// Keeps the tree a page builds at most maxDepth open elements deep, as browsers do: a start
// tag that would open an element past that depth first closes the deepest open element, so
// the new one becomes its sibling, and the end tag that element would have had is dropped.
// The HTML5 tree builder checks its whole stack of open elements for most tags, so an
// unbounded depth makes parsing quadratic in the page size.
//
// Works on the markup in one linear pass that follows tags as the tokenizer sees them
// (comments, quoted attribute values and raw-text elements such as <script> are skipped;
// void elements and the usual implied end tags are known), estimating the depth from above,
// so that the real tree is never deeper. Returns true when it changed html; a page within
// the depth is left exactly as it was.
bool capNesting(std::string &html, int maxDepth);

} // namespace web
