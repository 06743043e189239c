#include "modules.h"

#include "engine/camera/camera.h"

namespace app {

void registerAllComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::registerCameraComponents();
}

}  // namespace app
