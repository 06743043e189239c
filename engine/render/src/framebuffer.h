#pragma once
// Framebuffer objects: a colour texture with depth (the off-screen screen, render textures), a
// multisampled colour and depth pair resolved into another framebuffer, or a depth texture alone
// (the shadow map).
#include "gl.h"

namespace engine {

class Framebuffer {
 public:
  enum class Kind { ColorTexture, Multisampled, DepthTexture };

  Framebuffer() = default;
  ~Framebuffer() { release(); }
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // Rebuilds only when the size, kind or sample count changes; false when GL refuses it.
  bool ensure(Kind kind, int width, int height, int samples = 0);
  void release();

  GLuint id() const { return framebuffer_; }
  // The colour texture (ColorTexture) or depth texture (DepthTexture).
  GLuint texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return framebuffer_ != 0; }

 private:
  Kind kind_ = Kind::ColorTexture;
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint depthBuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
  int samples_ = 0;
};

}  // namespace engine
