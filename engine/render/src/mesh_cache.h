#pragma once
// The built-in meshes on the GPU, uploaded on first use, each with its own vertex array whose
// per-instance attributes point into the frame's instance buffer.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "gl.h"

namespace engine {

// What each drawn mesh instance carries, as the mesh shader reads it.
struct InstanceData {
  float model[16];
  float color[4];
  float uvTransform[4];  // tiling xy, main texture offset zw
  float extra[4];        // bump map offset xy, receives shadows z
};

struct GpuMesh {
  GLuint vertexArray = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
  Vec3 boundsCenter{0, 0, 0};
  float boundsRadius = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // Null, with one warning per name, when there is no such mesh.
  const GpuMesh* find(std::string_view name);
  // Points the mesh's per-instance attributes at `offset` bytes into `buffer`, then binds its array.
  static void bindInstances(const GpuMesh& mesh, GLuint buffer, size_t offset);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<GpuMesh>, Hash, std::equal_to<>> meshes_;
  std::unordered_set<std::string, Hash, std::equal_to<>> unknown_;
};

}  // namespace engine
