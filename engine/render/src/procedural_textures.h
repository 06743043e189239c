#pragma once
// Textures made in code by name.
#include <string_view>

namespace engine {

struct Image;

// "white", "checker", "noise", "grass", "sand", "snow", "stone", "water", "wood", "particle" (a soft
// round spot); false for other names. The same name always gives the same picture, and every one
// but "particle" tiles seamlessly.
bool generateTexture(std::string_view name, Image& out);

}  // namespace engine
