/*
 * Exposes a group's settings as data fields and answers whether an object may be interacted with:
 * one enabled, non-interactable group on it or any ancestor refuses.
 */
#include "engine/ui/alpha_group.h"

#include "engine/core/object.h"

namespace engine::ui {

void AlphaGroup::describe(Fields<AlphaGroup>& f) {
  f.field("alpha", &AlphaGroup::alpha)
      .field("interactable", &AlphaGroup::interactable)
      .field("blocksRaycasts", &AlphaGroup::blocksRaycasts);
}

bool interactionAllowed(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    const AlphaGroup* group = o->get<AlphaGroup>();
    if (group && group->enabled() && !group->interactable) return false;
  }
  return true;
}

}  // namespace engine::ui
