#pragma once
// The networked unit's registered fields, read and written by name: the castle needs a troop's
// damage and health for its button, and marks the units it creates for its own player.
#include <optional>
#include <string_view>

namespace engine {
class Object;
}

namespace game::online {

// A float field of the `Unit` on `object` or its descendants (hidden ones included).
std::optional<float> unitFloat(const engine::Object& object, std::string_view field);
// Sets `Unit.local` on `object`'s unit; false when it has none.
bool markUnitLocal(engine::Object& object, bool local);

}  // namespace game::online
