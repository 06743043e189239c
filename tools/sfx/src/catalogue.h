#pragma once
// Every clip the game ships, by the name game data uses for it (the file is audio/<name>.wav).
#include <string_view>
#include <vector>

#include "sound.h"

namespace sfx {

struct ClipRecipe {
  std::string_view name;
  Sound (*make)();
  bool loops;  // music and other clips meant to repeat without a seam
};

const std::vector<ClipRecipe>& catalogue();

}  // namespace sfx
