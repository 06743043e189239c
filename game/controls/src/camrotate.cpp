#include "game/controls/camrotate.h"

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "game/core/preference_keys.h"

namespace game {

void camrotate::describe(engine::Fields<camrotate>& f) { f.op("camrotation", &camrotate::camrotation); }

void camrotate::start() { engine::PreferenceStore::current().setInt(keys::camera, 1); }

// Without a main camera nothing turns, so the key keeps matching the view.
void camrotate::camrotation() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Object& o = camera->object();
  o.setLocalRotation(o.localRotation() * engine::angleAxis(90, engine::kWorldUp));
  engine::PreferenceStore& prefs = engine::PreferenceStore::current();
  prefs.setInt(keys::camera, prefs.getInt(keys::camera) == 1 ? 0 : 1);
}

}  // namespace game
