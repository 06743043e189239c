#pragma once
// The campaign's 26 levels as the level map and the battle scene show them: the button that picks
// each level, its title and its flag.
#include <optional>
#include <string>
#include <string_view>

#include "game/core/preference_keys.h"

namespace game::levels {

inline constexpr int count = keys::lastLevel;

// The ten flag objects of the battle scene, in the order of the `flags` component's fields.
enum class Flag { sweden, belgium, holland, italy, germany, france, uk, spain, russia, usa };
inline constexpr int flagCount = 10;

// "MenuButton_07" for level 7. [Limit: 1 <= level <= 26]
[[nodiscard]] std::string buttonName(int level);
// The level a level-map button picks: 7 for exactly "MenuButton_07"; nothing for any other name.
[[nodiscard]] std::optional<int> levelOfButton(std::string_view objectName);

// The title shown in the battle; empty for level 26, which keeps the scene's own title, and
// outside [1, 26].
[[nodiscard]] std::string_view title(int level);
// The flag shown in the battle; nothing outside [1, 26].
[[nodiscard]] std::optional<Flag> flag(int level);

}  // namespace game::levels
