#pragma once
// Walkable ground: the top face of a box in its object's space. The box turns with the object
// (a turn about y keeps the face level) and stretches with its scale. Read when the navigation
// mesh is built, while the object is shown and the component enabled.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class NavSurface : public Component {
 public:
  Vec3 center{0, 0, 0};  // box centre [object space]
  Vec3 size{1, 1, 1};    // box edges along the object's x, y, z [object space]

  static void describe(Fields<NavSurface>& f);
};

}  // namespace engine
