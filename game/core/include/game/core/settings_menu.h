#pragma once
// The settings menu's root object, class-wide: the menu sets it when it starts, and the battle's
// manager and touch layer read it to know whether the menu is open. It lives here because the
// menu's module builds on theirs.
#include "engine/core/class_wide.h"
#include "engine/core/handle.h"

namespace game {

struct SettingsMenuState {
  static inline engine::ClassWide<engine::ObjectRef> root{engine::ObjectRef{}};
};

}  // namespace game
