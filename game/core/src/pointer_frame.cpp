/*
 * Samples mouse, touch, interface and physics state together, so that whoever holds a PointerFrame
 * judges a single moment. hitTagged answers purely from that sample, while overAnyElement takes
 * the stored position but asks the event system current at the time of the call. pointedGround
 * keeps no sample: it casts a new ray from the live mouse position.
 */
#include "game/core/pointer_frame.h"

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace game {

PointerFrame PointerFrame::read() {
  PointerFrame p;
  p.position = engine::Input::mousePosition();
  p.pressed = engine::Input::getMouseButtonDown(0);
  p.held = engine::Input::getMouseButton(0);
  p.released = engine::Input::getMouseButtonUp(0);
  p.secondaryPressed = engine::Input::getMouseButtonDown(1);
  const auto* events = engine::ui::EventSystem::current();
  p.overInterface = events && events->isPointerOverInterface();
  p.touching = engine::Input::touchCount() > 0;
  // Touch 0 is fetched only once touchCount has proved positive and an event system exists; the
  // order of the && terms guards the getTouch(0) call.
  p.firstTouchOverInterface = p.touching && events && events->isPointerOverInterface(engine::Input::getTouch(0).id);
  if (engine::Camera* cam = engine::Camera::main())
    p.hasHit = engine::Physics::raycast(cam->screenPointToRay(p.position), p.hit);
  return p;
}

bool PointerFrame::overAnyElement() const { return anyInterfaceElementAt(position); }

bool anyInterfaceElementAt(engine::Vec2 screenPoint) {
  const auto* events = engine::ui::EventSystem::current();
  return events && !events->raycastAll(screenPoint).empty();
}

bool PointerFrame::hitTagged(std::string_view tag) const { return hasHit && hit.object && hit.object->compareTag(tag); }

std::optional<engine::Vec3> pointedGround() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return std::nullopt;
  engine::RaycastHit hit;
  if (!engine::Physics::raycast(cam->screenPointToRay(engine::Input::mousePosition()), hit)) return std::nullopt;
  if (!hit.object->compareTag("Battle ground")) return std::nullopt;
  return hit.point;
}

}  // namespace game
