#pragma once

#include <string>
#include <string_view>

namespace tarvik::sim {

// Whether `text` is one well-formed JSON value, nested at most 64 levels deep, in which no object
// names a key twice. A document parser silently keeps one of two equal keys; a scenario must not
// mean something its author did not see. On failure `problem` says what and where.
bool CheckJsonText(std::string_view text, std::string* problem);

}  // namespace tarvik::sim
