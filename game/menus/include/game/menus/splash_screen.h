#pragma once
// The splash scene's timer: the main menu follows three seconds of game time after the start.
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class SplashScreen : public engine::Component {
 public:
  void start() override;

 private:
  engine::Routine showMenuLater();
};

}  // namespace game
