#pragma once
// "line L, column C" of a byte offset in a text: where a parse failed, said without quoting the
// text around it (which may hold credentials).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline std::string TextPosition(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace engine
