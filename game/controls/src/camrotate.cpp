#include "game/controls/camrotate.h"

#include <algorithm>
#include <optional>

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preference_store.h"
#include "game/controls/camera_behaviors.h"
#include "game/core/preference_keys.h"

namespace game {
namespace {

// Where the camera's view first meets something; failing that, where it meets the ground plane
// at height 0. None for a camera looking level or upward at empty sky.
std::optional<engine::Vec3> lookedAtPoint(const engine::Object& camera) {
  const engine::Ray view{camera.position(), camera.forward()};
  engine::RaycastHit hit;
  if (engine::Physics::raycast(view, hit)) return hit.point;
  if (view.direction.y > -1e-4f) return std::nullopt;
  return view.at(-view.origin.y / view.direction.y);
}

// The pan bounds hold the camera where its view stays over the field. They turn with the view: the
// ground they let the camera look at turns a quarter about its own centre, and the bounds follow
// the camera's new offset from the point it looks at.
void turnPanBounds(CameraBehaviors& pan, const engine::Quat& quarter, const engine::Vec3& offsetBefore) {
  const engine::Vec3 offsetAfter = quarter * offsetBefore;
  const engine::Vec3 lo{std::min(pan.BoundLeft, pan.BoundRight) - offsetBefore.x, 0,
                        std::min(pan.BoundTop, pan.BoundBottom) - offsetBefore.z};
  const engine::Vec3 hi{std::max(pan.BoundLeft, pan.BoundRight) - offsetBefore.x, 0,
                        std::max(pan.BoundTop, pan.BoundBottom) - offsetBefore.z};
  const engine::Vec3 centre = (lo + hi) * 0.5f;
  const engine::Vec3 a = centre + quarter * (lo - centre) + offsetAfter;
  const engine::Vec3 b = centre + quarter * (hi - centre) + offsetAfter;
  const float xLo = std::min(a.x, b.x), xHi = std::max(a.x, b.x);
  const float zLo = std::min(a.z, b.z), zHi = std::max(a.z, b.z);
  pan.BoundLeft = pan.InvertX ? xHi : xLo;
  pan.BoundRight = pan.InvertX ? xLo : xHi;
  pan.BoundTop = pan.InvertZ ? zHi : zLo;
  pan.BoundBottom = pan.InvertZ ? zLo : zHi;
}

}  // namespace

void camrotate::describe(engine::Fields<camrotate>& f) { f.op("camrotation", &camrotate::camrotation); }

void camrotate::start() { engine::PreferenceStore::current().setInt(keys::camera, 1); }

// A pitched camera turned about its own axis would look sideways at a tilted horizon. Turning
// about the vertical line through the point it looks at keeps that point, and the field, in view.
// Without a main camera nothing turns, so the key keeps matching the view.
void camrotate::camrotation() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Object& o = camera->object();
  const engine::Quat quarter = engine::angleAxis(90, engine::kWorldUp);
  const std::optional<engine::Vec3> pivot = lookedAtPoint(o);
  const engine::Vec3 offset = pivot ? o.position() - *pivot : engine::Vec3(0, 0, 0);
  if (pivot) o.setPosition(*pivot + quarter * offset);
  o.setRotation(quarter * o.rotation());
  if (auto* pan = o.get<CameraBehaviors>()) turnPanBounds(*pan, quarter, offset);
  engine::PreferenceStore& prefs = engine::PreferenceStore::current();
  prefs.setInt(keys::camera, prefs.getInt(keys::camera) == 1 ? 0 : 1);
}

}  // namespace game
