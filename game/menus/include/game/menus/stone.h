#pragma once
// A short-lived object: it removes itself 0.8 game seconds after it starts.
#include "engine/core/component.h"

namespace game {

class stone : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
