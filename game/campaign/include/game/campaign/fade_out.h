#pragma once
// Fades every mesh under its object to transparent, in game time: fracture pieces fade before
// they are removed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class FadeOut : public engine::Component {
 public:
  float delay = 0;     // game seconds from start before the fade begins
  float duration = 1;  // game seconds from opaque to transparent [> 0]

  static void describe(engine::Fields<FadeOut>& f) { f.field("delay", &FadeOut::delay).field("duration", &FadeOut::duration); }

  void start() override;
  void update() override;

 private:
  struct Faded {
    engine::Ref<engine::MeshRenderer> renderer;
    float alpha;  // as the template made it
  };
  std::vector<Faded> renderers_;
  float age_ = 0;
};

}  // namespace game
