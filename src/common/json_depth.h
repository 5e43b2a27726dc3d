#pragma once

#include <string_view>

// Nesting limit for JSON read from files and peers. Our readers and the JSON library's copies
// and writers recurse once per level, so a deeply nested text would overflow the stack.

namespace ovra {

// Far above any nesting the program writes itself.
constexpr int kMaxJsonDepth = 512;

// Whether the text nests arrays and objects deeper than `maxDepth` (brackets inside strings do
// not count). Meant as a check before parsing; it does not validate the text.
bool jsonNestsDeeperThan(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace ovra
