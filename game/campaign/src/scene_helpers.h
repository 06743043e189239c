#pragma once
// Small look-ups that several campaign components share.
#include <string>
#include <string_view>

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game::detail {

// Sets the first text on `object` or under it (hidden ones included); nothing when there is none.
void setTextUnder(engine::Object* object, const std::string& text);

// The first shown object carrying a component of the registered type `typeName`.
engine::Object* findObjectWithComponent(engine::World& world, std::string_view typeName);

}  // namespace game::detail
