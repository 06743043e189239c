#pragma once
// Draws the live particles of every shown particle system as camera-facing quads.
#include <string>
#include <vector>

#include "gl.h"
#include "shader_program.h"

namespace engine {

class World;
struct CameraView;
struct GpuTexture;
struct RenderStats;

class ParticleRenderer {
 public:
  bool init(ShaderDialect dialect, const GpuTexture& spot, std::string& error);
  ~ParticleRenderer();

  // Collects this frame's particles once; every camera then draws the same ones.
  void gather(const World& world);
  // Into the bound framebuffer, after the opaque world: depth-tested, not depth-written.
  void draw(const CameraView& camera, RenderStats& stats);

 private:
  struct Instance {
    float center[4];  // xyz, size
    float color[4];
  };
  ShaderProgram program_;
  GLuint vertexArray_ = 0;
  GLuint quad_ = 0;
  GLuint instances_ = 0;
  GLuint texture_ = 0;
  std::vector<Instance> upload_;
};

}  // namespace engine
