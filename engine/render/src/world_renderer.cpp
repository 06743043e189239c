/*
 * Draws a world's meshes and lights in two stages. gather() runs first and reduces the active
 * renderers to items_, with index lists for opaque and see-through ones, and the lights to a sun
 * plus a few extras. Then, for each camera, drawShadows() must come before drawOpaque() and
 * drawTransparent(), because both send the cascades_ it leaves behind to the shader. Each pass
 * culls into visible_ and hands it to drawRuns(), which uploads the instances and draws neighbours
 * with equal keys together.
 */
#include "world_renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "shaders.h"
#include "view_frustum.h"

namespace engine {
namespace {

// init() points the samplers at these units once; the draw code must bind its textures to the same
// ones.
enum TextureUnit : GLint { kAlbedoUnit = 0, kBumpUnit = 1, kShadowUnit = 2 };
// World units of height that a bump map's full range stands for: ripples, not hills.
constexpr float kBumpHeight = 0.04f;

Vec3 rgb(const Color& c, float scale = 1) { return {c.r * scale, c.g * scale, c.b * scale}; }

// Packs three GL names into one number, 21 bits each for the two textures and the mesh above them.
// Names must stay below 2^21 (2097152), or the fields would overlap and different items could
// share a key.
uint64_t drawKey(const GpuMesh& mesh, const GpuTexture& texture, const GpuTexture* bump) {
  return (static_cast<uint64_t>(mesh.vertexArray) << 42) | (static_cast<uint64_t>(texture.id) << 21) |
         static_cast<uint64_t>(bump ? bump->id : 0);
}

// A sphere under uneven scale must grow by the longest axis to still enclose the mesh: scales of
// 1, 3 and 2 give 3.
float largestScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

WorldRenderer::~WorldRenderer() {
  if (!instanceBuffers_.empty())
    glDeleteBuffers(static_cast<GLsizei>(instanceBuffers_.size()), instanceBuffers_.data());
}

bool WorldRenderer::init(ShaderDialect dialect, std::string& error) {
  if (!meshProgram_.build(dialect, shaders::kMeshVertex, shaders::kMeshFragment, error))
    return error = "mesh " + error, false;
  if (!depthProgram_.build(dialect, shaders::kDepthVertex, shaders::kDepthFragment, error))
    return error = "depth " + error, false;
  glUseProgram(meshProgram_.id());
  glUniform1i(meshProgram_.uniform("uTexture"), kAlbedoUnit);
  glUniform1i(meshProgram_.uniform("uBumpMap"), kBumpUnit);
  glUniform1i(meshProgram_.uniform("uShadowMap"), kShadowUnit);
  glUseProgram(0);
  return true;
}

// The items keep pointers into both caches, so those entries must stay alive and in place until
// the frame's last pass.
void WorldRenderer::gather(const World& world, MeshCache& meshes, TextureCache& textures) {
  // Starts again at the first instance buffer, so the buffers made for earlier frames are reused.
  nextBuffer_ = 0;
  items_.clear();
  opaque_.clear();
  transparent_.clear();
  for (const MeshRenderer* r : MeshRenderer::all()) {
    const Object& o = r->object();
    if (&o.world() != &world || o.isTemplate() || !r->active()) continue;
    const Material* m = r->material(0);
    const GpuMesh* mesh = m ? meshes.find(r->mesh) : nullptr;
    if (!mesh) continue;
    const GpuTexture& texture = textures.get(m->texture);
    const GpuTexture* bump = m->bumpMap.empty() ? nullptr : &textures.get(m->bumpMap);
    Item& item = items_.emplace_back();
    item.mesh = mesh;
    item.texture = &texture;
    item.bumpMap = bump;
    item.key = drawKey(*mesh, texture, bump);
    // Either a tint below full alpha or a texture with see-through pixels moves the item to the
    // blended pass. Such items cast no shadow, which is why drawShadows() only walks opaque_.
    item.transparent = m->color.a < 0.999f || texture.transparent;
    item.castShadows = r->castShadows && !item.transparent;
    const Mat4 model = o.localToWorld();
    item.center = Vec3(model * Vec4(mesh->boundsCenter, 1));
    item.radius = mesh->boundsRadius * largestScale(model);
    InstanceData& d = item.instance;
    std::memcpy(d.model, &model[0][0], sizeof d.model);
    const Color& c = m->color;
    const Vec2 main = m->textureOffset(kMainTextureSlot), bumpOffset = m->textureOffset(kBumpMapSlot);
    const float colour[4] = {c.r, c.g, c.b, c.a};
    const float uv[4] = {m->tiling.x, m->tiling.y, main.x, main.y};
    const float extra[4] = {bumpOffset.x, bumpOffset.y, r->receiveShadows ? 1.0f : 0.0f, 0};
    std::memcpy(d.color, colour, sizeof colour);
    std::memcpy(d.uvTransform, uv, sizeof uv);
    std::memcpy(d.extra, extra, sizeof extra);
    (item.transparent ? transparent_ : opaque_).push_back(static_cast<uint32_t>(items_.size() - 1));
  }
  // Puts equal keys side by side for drawRuns(). The index breaks ties, so the order is fully
  // determined.
  std::sort(opaque_.begin(), opaque_.end(), [&](uint32_t a, uint32_t b) {
    return items_[a].key != items_[b].key ? items_[a].key < items_[b].key : a < b;
  });
  gatherLights(world);
  casterNear_ = 0;
  if (sun_.shadows) {
    const Mat4 toLight = lightView(sun_.direction);
    // Finds the smallest light-space depth reached by a caster's sphere: a centre at 12 with
    // radius 2 gives 10. Casters outside the camera's view count too, since their shadows can
    // still fall into it.
    casterNear_ = 1e30f;
    for (const Item& item : items_)
      if (item.castShadows) casterNear_ = std::min(casterNear_, (toLight * Vec4(item.center, 1)).z - item.radius);
  }
}

// The brightest directional light becomes the sun; the others fill the light arrays in order of
// serial number, and those past kMaxLights are left out. The arrays hold four entries, so
// kMaxLights must not exceed that.
void WorldRenderer::gatherLights(const World& world) {
  sun_ = {};
  extraLights_.clear();
  const Light* brightest = nullptr;
  for (const Light* l : Light::all()) {
    if (&l->object().world() != &world || l->object().isTemplate() || !l->active()) continue;
    extraLights_.push_back(l);
    // Equal intensities go to the lower serial, so the choice does not depend on the order of
    // Light::all().
    if (l->type == LightType::Directional &&
        (!brightest || l->intensity > brightest->intensity ||
         (l->intensity == brightest->intensity && l->object().serial() < brightest->object().serial())))
      brightest = l;
  }
  if (brightest) {
    sun_.present = true;
    sun_.shadows = brightest->shadows;
    sun_.direction = glm::normalize(brightest->direction());
    sun_.color = rgb(brightest->color, brightest->intensity);
    std::erase(extraLights_, brightest);
  }
  std::sort(extraLights_.begin(), extraLights_.end(),
            [](const Light* a, const Light* b) { return a->object().serial() < b->object().serial(); });
  lightCount_ = static_cast<int>(std::min<size_t>(extraLights_.size(), shaders::kMaxLights));
  for (int i = 0; i < lightCount_; ++i) {
    const Light& l = *extraLights_[static_cast<size_t>(i)];
    // The clamp keeps the half angle between 0.005 and 89.5 degrees, so a spot's cosine stays
    // above 0 and cannot be mistaken for the -1 or 2 of the other types. A 60 degree spot gives
    // cos(30) = 0.866.
    const float halfCone = glm::radians(clampf(l.spotAngle, 0.01f, 179.0f) * 0.5f);
    const float cone =
        l.type == LightType::Directional ? 2.0f : (l.type == LightType::Spot ? std::cos(halfCone) : -1.0f);
    lightPosition_[i] = Vec4(l.object().position(), std::max(l.range, 0.001f));
    lightDirection_[i] = Vec4(glm::normalize(l.direction()), cone);
    lightColor_[i] = rgb(l.color, l.intensity);
  }

  const RenderSettings* settings = world.findComponent<RenderSettings>();
  ambient_ = rgb(settings ? settings->ambientLight : RenderSettings::ambient());
  // Without settings the fog is off, and its colour and distances simply keep their last values.
  fog_ = settings && settings->fog;
  if (settings) {
    fogColor_ = rgb(settings->fogColor);
    fogStart_ = settings->fogStart;
    fogEnd_ = settings->fogEnd;
  }
}

void WorldRenderer::drawShadows(const CameraView& camera, RenderStats& stats) {
  // Cleared before any early return, so a camera without shadows never picks up the cascades of
  // the camera drawn before it.
  cascades_.count = 0;
  const int resolution = QualitySettings::shadowResolution();
  if (!sun_.shadows || !camera.shadows || resolution <= 0 || QualitySettings::shadowDistance() <= 0) return;
  const int cascades = QualitySettings::shadowCascades();
  // One cascade fills the whole map; two or more share a grid two tiles wide. A 2048 map then has
  // tiles of 1024.
  tilesAcross_ = cascades >= 2 ? 2 : 1;
  shadowTile_ = resolution / tilesAcross_;
  if (!shadowMap_.ensure(Framebuffer::Kind::DepthTexture, resolution, resolution)) return;
  cascades_ = fitShadowCascades(camera.volume, sun_.direction, QualitySettings::shadowDistance(), cascades,
                                QualitySettings::shadowProjection(), shadowTile_, casterNear_);
  if (cascades_.count == 0) return;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.id());
  glViewport(0, 0, resolution, resolution);
  // glClear obeys the scissor box and the depth mask, so both must be set before it or old depths
  // would survive.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, so that lit surfaces do not shade
  // themselves through rounding.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depthProgram_.id());
  const GLint viewProjection = depthProgram_.uniform("uViewProjection");
  for (int i = 0; i < cascades_.count; ++i) {
    // Tiles fill from left to right, then upwards: with tiles of 1024, cascade 2 starts at (0,
    // 1024) and cascade 3 at (1024, 1024).
    glViewport((i % tilesAcross_) * shadowTile_, (i / tilesAcross_) * shadowTile_, shadowTile_, shadowTile_);
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, &cascades_.lightViewProjection[i][0][0]);
    const ViewFrustum frustum(cascades_.lightViewProjection[i]);
    visible_.clear();
    for (uint32_t index : opaque_) {
      const Item& item = items_[index];
      if (item.castShadows && frustum.intersectsSphere(item.center, item.radius)) visible_.push_back(index);
    }
    // Counted per cascade: a mesh that falls into two of them adds 2.
    stats.shadowCasters += static_cast<int>(visible_.size());
    drawRuns(visible_, true, stats);
  }
  // Left on, the offset would shift the depths of the filled triangles in later passes too.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// glUniform calls act on the program in use, so meshProgram_ must be bound before this runs.
void WorldRenderer::setFrameUniforms(const CameraView& camera) {
  const ShaderProgram& p = meshProgram_;
  glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, &camera.viewProjection[0][0]);
  glUniform3fv(p.uniform("uAmbient"), 1, &ambient_.x);
  // The shader receives the direction to the light, the reverse of the way it travels. With no sun
  // the default direction is sent along with a black colour.
  const Vec3 towardsSun = -sun_.direction;
  glUniform3fv(p.uniform("uSunDirection"), 1, &towardsSun.x);
  const Vec3 sunColor = sun_.present ? sun_.color : Vec3(0);
  glUniform3fv(p.uniform("uSunColor"), 1, &sunColor.x);
  glUniform1i(p.uniform("uLightCount"), lightCount_);
  if (lightCount_ > 0) {
    glUniform4fv(p.uniform("uLightPosition"), lightCount_, &lightPosition_[0].x);
    glUniform4fv(p.uniform("uLightDirection"), lightCount_, &lightDirection_[0].x);
    glUniform3fv(p.uniform("uLightColor"), lightCount_, &lightColor_[0].x);
  }
  glUniform1i(p.uniform("uCascadeCount"), cascades_.count);
  if (cascades_.count > 0) {
    Vec4 rects[shaders::kMaxCascades];
    const float tile = 1.0f / static_cast<float>(tilesAcross_);
    // The same tiles as in drawShadows(), as shares of the map: cascade 3 in a 2 x 2 grid gets
    // (0.5, 0.5, 0.5, 0.5).
    for (int i = 0; i < cascades_.count; ++i)
      rects[i] = {static_cast<float>(i % tilesAcross_) * tile, static_cast<float>(i / tilesAcross_) * tile, tile, tile};
    glUniformMatrix4fv(p.uniform("uShadowMatrix"), cascades_.count, GL_FALSE, &cascades_.worldToMap[0][0][0]);
    glUniform4fv(p.uniform("uCascadeRect"), cascades_.count, &rects[0].x);
    glUniform4fv(p.uniform("uCascadeEnds"), 1, cascades_.ends);
    glUniform4fv(p.uniform("uCascadeTexel"), 1, cascades_.texelSize);
    // One texel of the whole map, not of a tile, because the lookups cover the full texture.
    const float texel = 1.0f / static_cast<float>(shadowMap_.width());
    glUniform2f(p.uniform("uShadowTexel"), texel, texel);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
  }
  glUniform3fv(p.uniform("uCameraPosition"), 1, &camera.position.x);
  glUniform3fv(p.uniform("uCameraForward"), 1, &camera.forward.x);
  glUniform4f(p.uniform("uFog"), fogStart_, fogEnd_, fog_ ? 1.0f : 0.0f, 0);
  glUniform3fv(p.uniform("uFogColor"), 1, &fogColor_.x);
}

// Sets all the state it relies on, since the shadow and interface passes change it. Culling keeps
// the key order of opaque_, so equal keys remain neighbours in visible_.
void WorldRenderer::drawOpaque(const CameraView& camera, RenderStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The world is left-handed: faces wound clockwise on screen face the camera.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glUseProgram(meshProgram_.id());
  setFrameUniforms(camera);
  const ViewFrustum frustum(camera.viewProjection);
  visible_.clear();
  for (uint32_t index : opaque_)
    if (frustum.intersectsSphere(items_[index].center, items_[index].radius)) visible_.push_back(index);
  drawRuns(visible_, false, stats);
}

void WorldRenderer::drawTransparent(const CameraView& camera, RenderStats& stats) {
  const ViewFrustum frustum(camera.viewProjection);
  byDistance_.clear();
  for (uint32_t index : transparent_) {
    const Item& item = items_[index];
    if (frustum.intersectsSphere(item.center, item.radius))
      byDistance_.push_back({glm::dot(item.center - camera.position, camera.forward), index});
  }
  if (byDistance_.empty()) return;
  std::sort(byDistance_.begin(), byDistance_.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  visible_.clear();
  for (const auto& [distance, index] : byDistance_) visible_.push_back(index);
  glEnable(GL_DEPTH_TEST);
  // Depth is still tested, so opaque meshes hide these, but not written, so a see-through surface
  // cannot cut out another one drawn after it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glUseProgram(meshProgram_.id());
  setFrameUniforms(camera);
  drawRuns(visible_, false, stats);
  // Depth writes must come back on, or a later depth clear would have no effect.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws the items in exactly the order given and never sorts them. Only neighbours merge, so
// back-to-front keys 7, 7, 9, 7 take three calls with 2, 1 and 1 instances.
void WorldRenderer::drawRuns(const std::vector<uint32_t>& order, bool depthOnly, RenderStats& stats) {
  if (order.empty()) return;
  upload_.clear();
  for (uint32_t index : order) upload_.push_back(items_[index].instance);
  // Each call takes the next buffer and creates one only when the frame needs more than any frame
  // before.
  if (nextBuffer_ == instanceBuffers_.size()) glGenBuffers(1, &instanceBuffers_.emplace_back());
  const GLuint buffer = instanceBuffers_[nextBuffer_++];
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(InstanceData)), upload_.data(),
               GL_STREAM_DRAW);
  const GLint bumpStrength = depthOnly ? -1 : meshProgram_.uniform("uBumpStrength");
  for (size_t start = 0; start < order.size();) {
    const Item& first = items_[order[start]];
    size_t end = start + 1;
    while (end < order.size() && items_[order[end]].key == first.key) ++end;
    if (!depthOnly) {
      glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
      glBindTexture(GL_TEXTURE_2D, first.texture->id);
      glActiveTexture(GL_TEXTURE0 + kBumpUnit);
      // Without a bump map the albedo texture fills the unit, so no map from an earlier run stays
      // bound, and a strength of 0 switches the effect off.
      glBindTexture(GL_TEXTURE_2D, first.bumpMap ? first.bumpMap->id : first.texture->id);
      glUniform1f(bumpStrength, first.bumpMap ? kBumpHeight : 0.0f);
    }
    // glDrawElementsInstanced counts instances from 0, so the run's place in the shared buffer is
    // given as a byte offset: a run starting at item 2 skips two InstanceData.
    MeshCache::bindInstances(*first.mesh, buffer, start * sizeof(InstanceData));
    // Indices are 16-bit, which limits a mesh to 65536 distinct vertices.
    glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(end - start));
    // Shadow passes are left out of these two counters.
    if (!depthOnly) {
      ++stats.drawCalls;
      stats.instances += static_cast<int>(end - start);
    }
    start = end;
  }
  glBindVertexArray(0);
}

}  // namespace engine
