#pragma once
// A path over the navigation mesh, as NavigationSystem::findPath returns it.
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct NavPath {
  // The start on the mesh, every turn, then the end; straight lines between them stay walkable.
  std::vector<Vec3> corners;
  // False when the destination's nearest walkable point lies on ground that cannot be reached
  // from the start: the path then ends at the reachable point nearest to the destination.
  bool complete = true;
};

}  // namespace engine
