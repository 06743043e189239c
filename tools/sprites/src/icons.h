#pragma once
// Every icon the build draws, by sprite name: one per troop, the gem and the bomb, and the menus' marks.
#include <vector>

#include "canvas.h"

namespace sprites {

inline constexpr int kIconSize = 96;

struct IconRecipe {
  const char* name;  // the sprite name, file name without ".png"
  void (*draw)(Canvas&);
};

const std::vector<IconRecipe>& icons();

}  // namespace sprites
