/*
 * Describes an obstacle's box as two named fields, centre and size.
 */
#include "engine/nav/nav_obstacle.h"

namespace engine {

void NavObstacle::describe(Fields<NavObstacle>& f) {
  f.field("center", &NavObstacle::center).field("size", &NavObstacle::size);
}

}  // namespace engine
