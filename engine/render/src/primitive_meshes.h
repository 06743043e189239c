#pragma once
// The built-in low-poly meshes that units, castles and scenery are made of, on the CPU.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles (a, b, c) with cross(b - a, c - a) pointing outwards
  Vec3 boundsCenter{0, 0, 0};
  float boundsRadius = 0;
};

// Sizes: "cube" 1 x 1 x 1; "sphere" 1 across; "cylinder" and "capsule" 1 across and 2 tall;
// "cone" and "pyramid" a 1-wide base at y = -0.5 and the tip at y = 0.5; "wedge" a 1 x 1 x 1 ramp
// rising towards -z; "torus" 1 across and 0.3 thick, lying flat; "plane" 10 x 10 facing up;
// "quad" 1 x 1 facing -z. All are centred on the origin.
// False when the name is not a built-in mesh.
bool buildPrimitiveMesh(std::string_view name, MeshData& out);
const std::vector<std::string_view>& primitiveMeshNames();

}  // namespace engine
