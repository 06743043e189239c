#pragma once
// Draws the frame into the current GL context: at FramePhase::Render every shown, enabled camera
// in depth order (cameras with a target texture first, so that the screen shows this frame's
// minimap), with shadows, particles and see-through meshes; at FramePhase::EndOfFrame the
// interface's draw list over it. Headless runs have no render system.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/system.h"
#include "engine/render/image.h"

namespace engine {

struct FrameCounts {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;      // meshes and particles drawn, shadow maps not counted
  int shadowCasters = 0;  // instances drawn into the shadow maps
};

class RenderSystem : public System {
 public:
  // Window: draws into the window's framebuffer, whose size is the engine's screen size.
  // Offscreen: into a framebuffer of its own of the engine's screen size, read by readScreen().
  enum class Output { Window, Offscreen };

  // Null, with `error` set, when the context cannot run the renderer (shaders that do not build).
  static std::unique_ptr<RenderSystem> create(Output output, std::string& error);
  ~RenderSystem() override;

  void runPhase(FramePhase phase, Engine& engine) override;
  void sceneLoaded(Engine& engine) override;

  // The last frame as drawn, rows from the top, opaque.
  Image readScreen() const;
  // A camera's target texture as last drawn; empty when no camera or image has used the name.
  Image readRenderTexture(std::string_view name) const;
  const FrameCounts& lastFrame() const { return counts_; }

 private:
  struct Parts;
  explicit RenderSystem(Output output);
  void drawWorld(Engine& engine);
  void drawInterface(Engine& engine);

  Output output_;
  std::unique_ptr<Parts> parts_;
  FrameCounts counts_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace engine
