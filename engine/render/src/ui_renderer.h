#pragma once
// Draws the interface's draw list over the frame: coloured and textured quads, radial fills and
// texts, bottom to top, in screen pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "gl.h"
#include "shader_program.h"
#include "text_cache.h"

namespace engine {
namespace ui {
class UiDrawList;
struct UiDrawItem;
}  // namespace ui

class TextureCache;
class RenderTextures;
struct RenderStats;

class UiRenderer {
 public:
  bool init(ShaderDialect dialect, std::string& error);
  ~UiRenderer();

  // Over the bound framebuffer of `width` x `height` pixels.
  void draw(const ui::UiDrawList& list, int width, int height, TextureCache& textures, RenderTextures& targets,
            uint64_t frame, RenderStats& stats);

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
  };
  struct Run {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  void quad(const ui::UiDrawItem& item, GLuint texture);
  void radial(const ui::UiDrawItem& item, GLuint texture);
  void text(const ui::UiDrawItem& item, std::string_view text, uint64_t frame);
  void triangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c);

  ShaderProgram program_;
  GLuint vertexArray_ = 0;
  GLuint buffer_ = 0;
  GLuint sampler_ = 0;
  TextCache texts_;
  bool textsReady_ = false;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
};

}  // namespace engine
