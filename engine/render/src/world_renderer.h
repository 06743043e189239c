#pragma once
// Draws the world's mesh renderers for one camera at a time: the sun's shadow maps, the opaque
// meshes instanced by mesh and texture, then the see-through ones from back to front.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "framebuffer.h"
#include "gl.h"
#include "mesh_cache.h"
#include "shader_program.h"
#include "shadow_cascades.h"
#include "texture_cache.h"

namespace engine {

class World;
class Light;

// One camera's view of the world this frame.
struct CameraView {
  ViewVolume volume;
  Mat4 view{1};
  Mat4 projection{1};
  Mat4 viewProjection{1};
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  bool shadows = true;  // render-texture cameras go without
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int shadowCasters = 0;
};

class WorldRenderer {
 public:
  bool init(ShaderDialect dialect, std::string& error);
  ~WorldRenderer();

  // Collects the world's shown renderers and lights; once per frame, before any drawing.
  void gather(const World& world, MeshCache& meshes, TextureCache& textures);
  // Draws the sun's shadow maps for this camera; the framebuffer binding is left changed.
  void drawShadows(const CameraView& camera, RenderStats& stats);
  // Into the bound framebuffer and viewport.
  void drawOpaque(const CameraView& camera, RenderStats& stats);
  void drawTransparent(const CameraView& camera, RenderStats& stats);

 private:
  struct Item {
    uint64_t key = 0;  // mesh, texture and bump map: equal keys draw in one call
    const GpuMesh* mesh = nullptr;
    const GpuTexture* texture = nullptr;
    const GpuTexture* bumpMap = nullptr;
    Vec3 center{0, 0, 0};
    float radius = 0;
    bool transparent = false;
    bool castShadows = false;
    InstanceData instance{};
  };
  struct Sun {
    bool present = false;
    bool shadows = false;
    Vec3 direction{0, -1, 0};  // the way the light travels
    Vec3 color{0, 0, 0};
  };

  void gatherLights(const World& world);
  // Orders the chosen items into runs of equal keys and uploads their instances.
  void drawRuns(const std::vector<uint32_t>& order, bool depthOnly, RenderStats& stats);
  void setFrameUniforms(const CameraView& camera);

  ShaderProgram meshProgram_;
  ShaderProgram depthProgram_;
  // One buffer per draw pass of a frame: refilling a buffer that an earlier pass of the same frame
  // still reads would make the driver wait for that pass.
  std::vector<GLuint> instanceBuffers_;
  size_t nextBuffer_ = 0;
  Framebuffer shadowMap_;
  ShadowCascades cascades_;
  int shadowTile_ = 0;
  int tilesAcross_ = 1;

  std::vector<Item> items_;
  std::vector<uint32_t> opaque_;       // items sorted by key
  std::vector<uint32_t> transparent_;  // items in gather order
  std::vector<uint32_t> visible_;
  std::vector<std::pair<float, uint32_t>> byDistance_;
  std::vector<InstanceData> upload_;

  Sun sun_;
  Vec3 ambient_{0, 0, 0};
  bool fog_ = false;
  Vec3 fogColor_{0, 0, 0};
  float fogStart_ = 0, fogEnd_ = 0;
  int lightCount_ = 0;
  Vec4 lightPosition_[4];
  Vec4 lightDirection_[4];
  Vec3 lightColor_[4];
  std::vector<const Light*> extraLights_;
  float casterNear_ = 0;
};

}  // namespace engine
