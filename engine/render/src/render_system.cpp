/*
 * Runs a frame's drawing in two phases: Render draws the world through each usable camera, and
 * EndOfFrame lays the interface over the result. World drawing gathers meshes and particles once,
 * then repeats shadows, opaque, particles and transparent per camera, into a named render texture
 * or the screen. The screen is the default framebuffer or an off-screen one, reached through a
 * multisampled buffer when anti-aliasing is on. drawWorld has to come first in a frame, since it
 * sizes the targets and resets the counts that drawInterface adds to.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_system.h"
#include "framebuffer.h"
#include "mesh_cache.h"
#include "particle_renderer.h"
#include "render_textures.h"
#include "texture_cache.h"
#include "ui_renderer.h"
#include "world_renderer.h"

namespace engine {
namespace {

// A camera's projection for a target of the given shape (a render texture need not match the screen).
CameraView viewOf(const Camera& c, float aspect, bool shadows) {
  CameraView v;
  const Object& o = c.object();
  v.position = o.position();
  const Quat rotation = o.rotation();
  v.forward = rotation * kWorldForward;
  v.right = rotation * kWorldRight;
  v.up = rotation * kWorldUp;
  // Describes the same frustum as the matrices below, so both must be given the same aspect.
  v.volume = {v.position, rotation, c.orthographic, c.fieldOfView, c.orthographicSize, aspect, c.nearClip, c.farClip};
  v.view = c.view();
  v.projection = c.projection(aspect);
  v.viewProjection = v.projection * v.view;
  v.shadows = shadows;
  return v;
}

Image readPixels(GLuint framebuffer, int width, int height) {
  Image image;
  if (width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> bottomUp(image.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // Rows are tightly packed in the vector, so the alignment is set to 1 to rule out padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(width) * 4;
  // OpenGL returns the bottom row first, while Image stores the top row first: with a height of 4,
  // output row 0 comes from input row 3.
  for (int y = 0; y < height; ++y)
    std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &image.rgba[static_cast<size_t>(y) * row]);
  return image;
}

}  // namespace

// Everything that owns graphics resources, together with per-frame scratch data. The vector of
// cameras is a member so that its storage can be reused; its pointers are borrowed from the world
// and are collected afresh by each drawWorld.
struct RenderSystem::Parts {
  MeshCache meshes;
  TextureCache textures;
  RenderTextures targets;
  WorldRenderer world;
  ParticleRenderer particles;
  UiRenderer interface;
  Framebuffer offscreen;    // the screen when drawing off-screen
  Framebuffer multisample;  // screen cameras draw here when anti-aliasing is on
  // Last revision applied to the textures. 0 differs from the initial revision of QualitySettings,
  // so the first frame applies them.
  unsigned qualityRevision = 0;
  int maxSamples = 0;
  std::vector<Camera*> cameras;
  RenderStats stats;
};

std::unique_ptr<RenderSystem> RenderSystem::create(Output output, std::string& error) {
  std::unique_ptr<RenderSystem> system(new RenderSystem(output));
  Parts& p = *system->parts_;
  const ShaderDialect dialect = currentDialect();
  // Stops at the first failure, with error filled in by the part that failed. A current OpenGL
  // context is needed from here on.
  if (!p.world.init(dialect, error) || !p.particles.init(dialect, p.textures.get("particle"), error) ||
      !p.interface.init(dialect, error))
    return nullptr;
  glGetIntegerv(GL_MAX_SAMPLES, &p.maxSamples);
  return system;
}

RenderSystem::RenderSystem(Output output) : output_(output), parts_(std::make_unique<Parts>()) {}
// Defined here because destroying parts_ needs the complete Parts type.
RenderSystem::~RenderSystem() = default;

void RenderSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase == FramePhase::Render) drawWorld(engine);
  if (phase == FramePhase::EndOfFrame) drawInterface(engine);
}

void RenderSystem::sceneLoaded(Engine&) { RenderSettings::resetSceneDefaults(); }

void RenderSystem::drawWorld(Engine& engine) {
  Parts& p = *parts_;
  p.stats = {};
  if (p.qualityRevision != QualitySettings::revision()) {
    p.qualityRevision = QualitySettings::revision();
    p.textures.applyQuality(QualitySettings::masterTextureLimit(), QualitySettings::anisotropicFiltering());
  }
  // A minimised window can report a size of 0, which would make an empty framebuffer and a
  // division by zero in the aspect.
  const int width = std::max(1, engine.screenWidth()), height = std::max(1, engine.screenHeight());
  screenWidth_ = width;
  screenHeight_ = height;
  if (output_ == Output::Offscreen) p.offscreen.ensure(Framebuffer::Kind::ColorTexture, width, height);
  const GLuint screen = output_ == Output::Offscreen ? p.offscreen.id() : 0;
  // Samples the device cannot do are brought down to what it can; below 2 there is no multisampling.
  const int samples = std::min(QualitySettings::antiAliasing(), p.maxSamples);
  // The buffer is requested only for 2 samples or more. If ensure returns false, the cameras draw
  // straight to the screen target instead.
  const bool multisampled =
      samples >= 2 && p.multisample.ensure(Framebuffer::Kind::Multisampled, width, height, samples);
  const GLuint sceneTarget = multisampled ? p.multisample.id() : screen;

  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
  glViewport(0, 0, width, height);
  // glClear obeys both the scissor rectangle and the depth mask, so state left over from earlier
  // drawing has to be reset before the whole target is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  World& world = engine.world();
  p.cameras = world.findAllComponents<Camera>();
  std::erase_if(p.cameras, [](const Camera* c) { return !c->enabled(); });
  // Equal depths keep creation order (serials grow with it); std::sort needs no scratch memory.
  std::sort(p.cameras.begin(), p.cameras.end(), [](const Camera* a, const Camera* b) {
    // Cameras with a render texture go first, whatever their depth, so that screen cameras can
    // show this frame's picture. A texture camera at depth 5 thus runs before a screen camera at
    // depth -1.
    if (a->targetTexture.empty() != b->targetTexture.empty()) return !a->targetTexture.empty();
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->object().serial() < b->object().serial();
  });
  // Gathering happens once per frame, ahead of the loop, and all cameras draw from the same lists.
  p.world.gather(world, p.meshes, p.textures);
  p.particles.gather(world);

  for (const Camera* camera : p.cameras) {
    const bool toTexture = !camera->targetTexture.empty();
    Framebuffer* texture = toTexture ? &p.targets.get(camera->targetTexture) : nullptr;
    if (toTexture && !texture->valid()) continue;
    const int targetWidth = toTexture ? texture->width() : width, targetHeight = toTexture ? texture->height() : height;
    const Vec4& v = camera->viewport;
    // The viewport is given in shares of the target, measured from the bottom left. (0.5, 0, 0.5,
    // 1) on 1280 x 720 gives x 640, width 640 and height 720, so the aspect is about 0.89.
    const int x = static_cast<int>(std::lround(v.x * targetWidth)),
              y = static_cast<int>(std::lround(v.y * targetHeight));
    const int w = std::max(1, static_cast<int>(std::lround(v.z * targetWidth)));
    const int h = std::max(1, static_cast<int>(std::lround(v.w * targetHeight)));
    const CameraView view = viewOf(*camera, static_cast<float>(w) / static_cast<float>(h), !toTexture);

    // Shadow drawing may bind its own framebuffer and viewport, so the camera's target is set up
    // after it.
    p.world.drawShadows(view, p.stats);
    glBindFramebuffer(GL_FRAMEBUFFER, toTexture ? texture->id() : sceneTarget);
    glViewport(x, y, w, h);
    // glViewport does not limit glClear; the scissor does, and keeps this camera from wiping the
    // areas of others.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Color& bg = camera->background;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    // Depth is cleared even when colour is kept, so a later camera draws over the earlier picture
    // without being hidden by its depths.
    glClear(camera->clearColor ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    // Opaque surfaces go first because they fill the depth buffer that particles are tested
    // against.
    p.world.drawOpaque(view, p.stats);
    p.particles.draw(view, p.stats);
    p.world.drawTransparent(view, p.stats);
    glDisable(GL_SCISSOR_TEST);
  }

  if (multisampled) {
    // Resolves the samples into the screen. Source and target rectangles have the same size, as a
    // multisampled blit requires, and depth is not copied.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.multisample.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Leaves the screen bound for whatever draws next, even if the last camera drew to a texture.
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
  // The camera count includes enabled cameras that were skipped because their texture was not
  // valid.
  counts_ = {static_cast<int>(p.cameras.size()), p.stats.drawCalls, p.stats.instances, p.stats.shadowCasters};
}

void RenderSystem::drawInterface(Engine& engine) {
  const ui::UiSystem* ui = ui::UiSystem::current();
  if (!ui) return;
  Parts& p = *parts_;
  const int width = std::max(1, engine.screenWidth()), height = std::max(1, engine.screenHeight());
  glBindFramebuffer(GL_FRAMEBUFFER, output_ == Output::Offscreen ? p.offscreen.id() : 0);
  // A separate tally, so that only the interface's draw calls are added to the counts from
  // drawWorld and its instances are left out.
  RenderStats stats;
  p.interface.draw(ui->drawList(), width, height, p.textures, p.targets, engine.clock().frameCount, stats);
  counts_.drawCalls += stats.drawCalls;
}

Image RenderSystem::readScreen() const {
  // Uses the size stored by the last drawWorld, which still matches the picture if the window has
  // been resized since.
  Image image = readPixels(output_ == Output::Offscreen ? parts_->offscreen.id() : 0, screenWidth_, screenHeight_);
  // The screen shows no transparency, whatever alpha a camera cleared to.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

Image RenderSystem::readRenderTexture(std::string_view name) const {
  const Framebuffer* target = parts_->targets.find(name);
  // An unknown name gives an empty image; find is used so that reading does not ask for a new
  // target.
  return target ? readPixels(target->id(), target->width(), target->height()) : Image{};
}

}  // namespace engine
