#pragma once
// Cursor pictures drawn in code. Each points with its top-left corner.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct CursorPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
};

// "target": the pointer arrow with a target ring beside it, for aiming and selecting. False for
// other names.
bool drawCursorPicture(std::string_view name, CursorPicture& out);

}  // namespace engine
