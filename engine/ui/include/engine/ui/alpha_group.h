#pragma once
// Fades and switches a whole branch of the interface: alpha multiplies every graphic below (nested
// groups multiply), `interactable` false makes the buttons, sliders, drop-downs and input fields
// below unusable, `blocksRaycasts` false lets the pointer pass through everything below.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine::ui {

class AlphaGroup : public Component {
 public:
  float alpha = 1;  // [0, 1]; values outside count as the nearer end
  bool interactable = true;
  bool blocksRaycasts = true;

  static void describe(Fields<AlphaGroup>& f);
};

// False when an enabled group on `object` or one of its ancestors forbids interaction.
bool interactionAllowed(const Object& object);

}  // namespace engine::ui
