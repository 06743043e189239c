#include "game/core/arrow.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {
constexpr double kArrowLifetime = 5;  // game seconds
}

void Arrow::describe(engine::Fields<Arrow>& f) {
  f.field("arrowOwner", &Arrow::arrowOwner).field("archerTag", &Arrow::archerTag).field("rb", &Arrow::rb);
}

void Arrow::start() {
  if (arrowOwner) archerTag = arrowOwner->tag();
  rb = object().get<engine::Rigidbody>();
  object().world().destroyAfter(&object(), kArrowLifetime);
}

void Arrow::update() {
  if (rb) object().lookAt(object().position() + rb->velocity());
}

void Arrow::onTriggerEnter(engine::Object& other) {
  // A stuck arrow rides in its unit: it must not jump to the unit's neighbours or vanish when the
  // unit brushes the ground.
  if (stuck_) return;
  const std::string& tag = other.tag();
  if ((tag == "Enemy" || tag == "Knight") && tag != archerTag) {
    if (rb) {
      rb->setVelocity({0, 0, 0});
      rb->isKinematic = true;
    }
    object().setParent(&other, true);
    stuck_ = true;
    return;
  }
  if (tag == "Battle ground") object().world().destroy(&object());
}

}  // namespace game
