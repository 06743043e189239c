/*
 * Turns a ui::UiDrawList into one list of coloured, textured triangles and paints it over the
 * bound framebuffer. draw() walks the items in list order and hands each visible one to quad(),
 * radial() or text(), which all end in triangle(); that fills vertices_ and groups neighbours with
 * the same texture into runs_. The vertices then go to the GPU in a single upload, with one draw
 * call per run. Both vectors are rebuilt on each draw(), and init() must have succeeded before the
 * first one.
 */
#include "ui_renderer.h"

#include <cmath>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/ui/draw_list.h"
#include "render_textures.h"
#include "shaders.h"
#include "texture_cache.h"
#include "world_renderer.h"

namespace engine {
namespace {

using ui::UiDrawItem;

// A point of the item's rectangle at (s, t) in [0, 1]^2 from its lower-left corner.
Vec2 along(const UiDrawItem& item, float s, float t) {
  // Blends along the bottom and top edges, then between them, so the result also holds for a
  // rotated or slanted rectangle. (0.5, 0.5) gives the average of the four corners.
  const Vec2 bottom = item.corners[0] + (item.corners[1] - item.corners[0]) * s;
  const Vec2 top = item.corners[3] + (item.corners[2] - item.corners[3]) * s;
  return bottom + (top - bottom) * t;
}

// Where the edge of the unit square is met from its centre at `turn` (0 at the top, clockwise).
Vec2 edgeAt(float turn) {
  const float a = turn * 6.28318530718f;
  const float dx = std::sin(a), dy = std::cos(a);
  // Stretches the direction until its longer component is 0.5, which puts the point on the
  // square's edge. A turn of 0.125 has dx = dy = 0.707, so k = 0.707 and the point is (1, 1); a
  // turn of 0.25 gives (1, 0.5).
  const float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx * k, 0.5f + dy * k};
}

}  // namespace

bool UiRenderer::init(ShaderDialect dialect, std::string& error) {
  if (!program_.build(dialect, shaders::kUiVertex, shaders::kUiFragment, error))
    return error = "interface " + error, false;
  glUseProgram(program_.id());
  glUniform1i(program_.uniform("uTexture"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vertexArray_);
  // The vertex array records the buffer bound at each glVertexAttribPointer call, so buffer_ must
  // be bound before the attributes are described. Afterwards draw() can refill the buffer without
  // describing them again.
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(shaders::kPosition);
  glVertexAttribPointer(shaders::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(shaders::kUv);
  glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(shaders::kColor);
  glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  // Interface pictures are shown whole: no repeat at the edges, no mip blur.
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  std::string textError;
  // Missing text support is not fatal: quads and fills still draw, and text() returns at once
  // while textsReady_ is false.
  textsReady_ = texts_.init(textError);
  if (!textsReady_) log::warning("interface texts are not drawn: " + textError);
  return true;
}

// Names still 0 belong to an init() that failed early or never ran. The GL context must still be
// current here.
UiRenderer::~UiRenderer() {
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
}

// Only neighbouring triangles share a run, because merging across other textures would change what
// covers what. Textures A, A, B, A give three runs of 6, 3 and 3 vertices.
void UiRenderer::triangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c) {
  if (runs_.empty() || runs_.back().texture != texture)
    runs_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  runs_.back().count += 3;
}

// Corners run lower-left, lower-right, upper-right, upper-left; uv holds the lower-left point in
// x, y and the upper-right one in z, w.
void UiRenderer::quad(const UiDrawItem& item, GLuint texture) {
  const Color& k = item.color;
  const Vec4& uv = item.uv;
  auto corner = [&](int i, float u, float v) {
    return Vertex{item.corners[i].x, item.corners[i].y, u, v, k.r, k.g, k.b, k.a};
  };
  const Vertex a = corner(0, uv.x, uv.y), b = corner(1, uv.z, uv.y), c = corner(2, uv.z, uv.w),
               d = corner(3, uv.x, uv.w);
  triangle(texture, a, b, c);
  triangle(texture, a, c, d);
}

void UiRenderer::radial(const UiDrawItem& item, GLuint texture) {
  // A fan from the centre, clockwise from the top, breaking at each corner it passes.
  const float amount = std::isfinite(item.fillAmount) ? clampf(item.fillAmount, 0, 1) : 0;
  if (amount <= 0) return;
  const Color& k = item.color;
  auto at = [&](Vec2 st) {
    const Vec2 p = along(item, st.x, st.y);
    return Vertex{
        p.x, p.y, item.uv.x + (item.uv.z - item.uv.x) * st.x, item.uv.y + (item.uv.w - item.uv.y) * st.y, k.r, k.g,
        k.b, k.a};
  };
  const Vertex center = at({0.5f, 0.5f});
  Vertex previous = at(edgeAt(0));
  // The stops are the turns at which the edge reaches a corner, then the full turn. An amount of
  // 0.5 gives three triangles: top middle to (1, 1), on to (1, 0), then to the bottom middle at
  // (0.5, 0), where the loop breaks.
  for (float corner : {0.125f, 0.375f, 0.625f, 0.875f, 1.0f}) {
    const bool last = corner >= amount;
    const Vertex next = at(edgeAt(last ? amount : corner));
    triangle(texture, center, previous, next);
    if (last) break;
    previous = next;
  }
}

// Places the cached picture of the whole string inside the item's rectangle, following its
// rotation. A rectangle without width or height is skipped, which also keeps the divisions below
// valid.
void UiRenderer::text(const UiDrawItem& item, std::string_view string, uint64_t frame) {
  if (!textsReady_) return;
  const Vec2 across = item.corners[1] - item.corners[0], upwards = item.corners[3] - item.corners[0];
  const float width = glm::length(across), height = glm::length(upwards);
  if (width <= 0 || height <= 0) return;
  // The alignment counts across, then down, from the upper left: 5 is column 2, row 1, so
  // right-aligned and vertically centred.
  const int column = static_cast<int>(item.alignment) % 3, row = static_cast<int>(item.alignment) / 3;
  const auto lines = column == 0 ? LineAlignment::Left : (column == 1 ? LineAlignment::Center : LineAlignment::Right);
  const TextCache::Entry* e = texts_.get(string, static_cast<int>(std::lround(item.fontSize)),
                                         item.wrap ? static_cast<int>(std::lround(width)) : 0, lines, frame);
  if (!e) return;
  const auto w = static_cast<float>(e->width), h = static_cast<float>(e->height);
  // Offsets are measured from the lower-left corner. A text wider than its rectangle gets a
  // negative one when centred, (100 - 140) * 0.5 = -20, and sticks out equally on both sides.
  float x = column == 0 ? 0 : (column == 1 ? (width - w) * 0.5f : width - w);
  float y = row == 0 ? height - h : (row == 1 ? (height - h) * 0.5f : 0);
  const Vec2 ux = across / width, uy = upwards / height;
  Vec2 origin = item.corners[0] + ux * x + uy * y;
  // Upright text lands on whole pixels, so that its glyphs stay sharp.
  if (std::fabs(ux.y) < 1e-4f) origin = {std::round(origin.x), std::round(origin.y)};
  const Color& k = item.color;
  auto vertex = [&](float px, float py, float u, float v) {
    const Vec2 p = origin + ux * px + uy * py;
    return Vertex{p.x, p.y, u, v, k.r, k.g, k.b, k.a};
  };
  // The text texture's first row is its top.
  const Vertex a = vertex(0, 0, 0, 1), b = vertex(w, 0, 1, 1), c = vertex(w, h, 1, 0), d = vertex(0, h, 0, 0);
  triangle(e->texture, a, b, c);
  triangle(e->texture, a, c, d);
}

void UiRenderer::draw(const ui::UiDrawList& list, int width, int height, TextureCache& textures,
                      RenderTextures& targets, uint64_t frame, RenderStats& stats) {
  vertices_.clear();
  runs_.clear();
  for (const UiDrawItem& item : list.items()) {
    const std::string_view name = list.string(item);
    // Wholly see-through items are dropped before any texture or text is looked up for them.
    if (item.color.a <= 0) continue;
    if (item.kind == ui::UiDrawKind::Text) {
      text(item, name, frame);
      continue;
    }
    const GLuint texture =
        item.texture == ui::UiTexture::RenderTexture ? targets.get(name).texture() : textures.get(name).id;
    if (item.fill == ui::UiFill::Radial)
      radial(item, texture);
    else
      quad(item, texture);
  }
  // Stands before the early return, so that eviction also runs on frames whose interface is empty.
  if (frame % 60 == 0) texts_.evict(frame);
  if (vertices_.empty()) return;

  // Corners are given in the list's screen units, which may differ from the framebuffer's pixels;
  // the framebuffer size stands in when the list has no valid size.
  const Vec2 size = list.screenSize().x > 0 && list.screenSize().y > 0
                        ? list.screenSize()
                        : Vec2(static_cast<float>(width), static_cast<float>(height));
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  // List order alone decides what lies on top, so the world's depth must not reject anything.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the colour
  // factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(program_.uniform("uScreenSize"), size.x, size.y);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler_);
  for (const Run& run : runs_) {
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats.drawCalls;
  }
  // A bound sampler overrides a texture's own filtering and wrapping, so leaving it on unit 0
  // would also change the world's albedo textures.
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace engine
