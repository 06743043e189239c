#pragma once
// A networked effect that goes by itself: the master client, which made it, removes it over the
// network once its lifetime has passed; the other device's copy goes with that removal.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace game {

class MultiplayerDelete : public engine::Component {
 public:
  float lifetime = 0;  // seconds of game time

  void start() override;
  engine::Routine RemoveAfterLifetime();

  static void describe(engine::Fields<MultiplayerDelete>& f);
};

}  // namespace game
