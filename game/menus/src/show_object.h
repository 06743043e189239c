#pragma once
// Shows or hides a referenced scene object; a reference the scene left empty changes nothing.
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace game::detail {

inline void show(const engine::ObjectRef& ref, bool shown) {
  if (engine::Object* o = ref.get()) o->setShown(shown);
}

}  // namespace game::detail
