/*
 * Fades the meshes under its object to transparent, starting from the alphas recorded in start().
 */
#include "game/campaign/fade_out.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void FadeOut::start() {
  for (engine::MeshRenderer* r : object().getAllInChildren<engine::MeshRenderer>(true)) renderers_.push_back({r, r->color().a});
}

void FadeOut::update() {
  age_ += engine::Time::deltaTime();
  // With delay 1 and duration 2, age 2 gives a share of 0.5. A duration of zero skips the division
  // and jumps to 1 at the delay.
  const float share = duration > 0 ? std::clamp((age_ - delay) / duration, 0.0f, 1.0f) : (age_ >= delay ? 1.0f : 0.0f);
  for (const Faded& f : renderers_) {
    engine::MeshRenderer* r = f.renderer.get();
    if (!r) continue;
    engine::Color c = r->color();
    // Scaling the recorded alpha avoids compounding from frame to frame: 0.8 at half share is 0.4.
    c.a = f.alpha * (1 - share);
    r->setColor(c);
  }
}

}  // namespace game
