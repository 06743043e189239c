#pragma once
// The renderer's shader texts, without their version line (see shader_source.h).
#include <string_view>

namespace engine::shaders {

// Lit, textured, instanced meshes with shadows, spot lights and fog.
extern const std::string_view kMeshVertex;
extern const std::string_view kMeshFragment;
// Depth only, for the shadow maps.
extern const std::string_view kDepthVertex;
extern const std::string_view kDepthFragment;
// Camera-facing particles.
extern const std::string_view kParticleVertex;
extern const std::string_view kParticleFragment;
// Interface quads in pixels.
extern const std::string_view kUiVertex;
extern const std::string_view kUiFragment;

// Vertex attribute slots shared by the programs and the vertex arrays.
enum Attribute : unsigned {
  kPosition = 0,
  kNormal = 1,
  kUv = 2,
  kModel = 3,  // four columns: 3 to 6
  kColor = 7,
  kUvTransform = 8,
  kExtra = 9,
};

constexpr int kMaxLights = 4;
constexpr int kMaxCascades = 4;

}  // namespace engine::shaders
