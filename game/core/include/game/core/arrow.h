#pragma once
// A flying arrow: points along its flight, sticks in the first enemy unit it touches, goes on the
// battleground or after 5 seconds. It deals no damage.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Arrow : public engine::Component {
 public:
  engine::ObjectRef arrowOwner;  // the archer unit, set right after the arrow is created
  std::string archerTag;         // the owner's tag, taken at start
  engine::Ref<engine::Rigidbody> rb;

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Object& other) override;

  static void describe(engine::Fields<Arrow>& f);

 private:
  bool stuck_ = false;
};

}  // namespace game
