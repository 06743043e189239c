/*
 * Reaches a component's registered fields by name through its runtime type description, so callers
 * need neither the component's class nor its layout. Both entry points first search the object's
 * tree for a live component of the wanted type, then go through the field's own encode or decode.
 */
#include "unit_fields.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace game::online {
namespace {

constexpr std::string_view kUnitType = "Unit";

// Searches depth first: an object's own components come before its children, and an earlier
// child's whole subtree before the next child.
engine::Component* findUnit(const engine::Object& object) {
  for (const auto& c : object.components())
    if (!c->isRemoved() && c->type() && c->type()->name == kUnitType) return c.get();
  for (const engine::Object* child : object.children())
    if (engine::Component* found = findUnit(*child)) return found;
  return nullptr;
}

}  // namespace

std::optional<float> unitFloat(const engine::Object& object, std::string_view field) {
  const engine::Component* unit = findUnit(object);
  if (!unit) return std::nullopt;
  const engine::FieldDesc* desc = unit->type()->field(field);
  if (!desc) return std::nullopt;
  const engine::Value v = desc->encode(unit->type()->constSelf(unit));
  // A field that holds no number is reported just like a missing unit or field.
  if (!v.isNumber()) return std::nullopt;
  return static_cast<float>(v.asDouble());
}

bool markUnitLocal(engine::Object& object, bool local) {
  engine::Component* unit = findUnit(object);
  if (!unit) return false;
  const engine::FieldDesc* desc = unit->type()->field("local");
  if (!desc) return false;
  engine::DecodeContext ctx;
  return desc->decode(unit->type()->self(unit), engine::Value(local), ctx);
}

}  // namespace game::online
