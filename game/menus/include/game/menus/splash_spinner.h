#pragma once
// The splash scene's loading spinner: a fixed turn per frame, so it spins with the frame rate and
// also while the time scale is 0.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class SplashScreen1 : public engine::Component {
 public:
  engine::ObjectRef loadingspinner;

  static void describe(engine::Fields<SplashScreen1>& f);
  void update() override;
};

}  // namespace game
