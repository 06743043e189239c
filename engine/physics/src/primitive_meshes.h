#pragma once
// The triangles of the built-in primitive meshes that mesh colliders name.
#include <memory>
#include <string_view>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine {

// The primitive `name` ("plane" or "box", see mesh_collider.h) scaled by `scale`; null for an
// unknown name.
std::unique_ptr<btTriangleMesh> primitiveTriangles(std::string_view name, const Vec3& scale);

}  // namespace engine
