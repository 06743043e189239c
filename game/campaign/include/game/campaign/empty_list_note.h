#pragma once
// Says so when a shown list of buttons is empty (the second troop list before any of its troops is
// bought), instead of showing nothing.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class EmptyListNote : public engine::Component {
 public:
  engine::ObjectRef list;  // the list watched
  engine::ObjectRef note;  // shown while the list is shown and has no shown entry

  static void describe(engine::Fields<EmptyListNote>& f);
  void lateUpdate() override;
};

}  // namespace game
