#pragma once
// The scenes the game loads by name.
#include <string_view>

namespace game::scenes {

inline constexpr std::string_view menu = "menu";
inline constexpr std::string_view quit = "quit";
inline constexpr std::string_view levelSelect = "levelselect";
inline constexpr std::string_view battle = "scene1";
inline constexpr std::string_view onlineMenu = "Start Menu";

}  // namespace game::scenes
