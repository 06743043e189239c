#pragma once
// Removes a short-lived effect object a while after it starts.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class DeleteParticles : public engine::Component {
 public:
  float lifetime = 1;  // game seconds from start to removal

  void start() override;

  static void describe(engine::Fields<DeleteParticles>& f) { f.field("lifetime", &DeleteParticles::lifetime); }
};

}  // namespace game
