#pragma once
// A static obstacle (wall, tower, rock): no ground under its box is walkable, and agents keep
// NavMeshSettings::agentRadius away from it. Read when the navigation mesh is built, while the
// object is shown and the component enabled.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class NavObstacle : public Component {
 public:
  Vec3 center{0, 0, 0};  // box centre [object space]
  Vec3 size{1, 1, 1};    // box edges along the object's x, y, z [object space]

  static void describe(Fields<NavObstacle>& f);
};

}  // namespace engine
