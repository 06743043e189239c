/*
 * Describes a surface's box as two named fields, centre and size.
 */
#include "engine/nav/nav_surface.h"

namespace engine {

void NavSurface::describe(Fields<NavSurface>& f) {
  f.field("center", &NavSurface::center).field("size", &NavSurface::size);
}

}  // namespace engine
