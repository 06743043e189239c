/*
 * Finds a label under an object, or an object by its component's type name, for the campaign
 * components.
 */
#include "scene_helpers.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace game::detail {

void setTextUnder(engine::Object* object, const std::string& text) {
  if (!object) return;
  if (auto* label = object->getInChildren<engine::ui::Text>(true)) label->text = text;
}

engine::Object* findObjectWithComponent(engine::World& world, std::string_view typeName) {
  for (engine::Object* o : world.allObjects()) {
    // Skips objects that are removed or hidden, even if they carry the component; the first match
    // in the world's order wins.
    if (o->isRemoved() || !o->shown()) continue;
    for (const auto& c : o->components())
      if (!c->isRemoved() && c->type() && c->type()->name == typeName) return o;
  }
  return nullptr;
}

}  // namespace game::detail
