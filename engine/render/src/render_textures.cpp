/*
 * Hands out off-screen framebuffers by name, making each one on the first get and keeping it for
 * later calls.
 */
#include "render_textures.h"

#include "engine/core/log.h"

namespace engine {

Framebuffer& RenderTextures::get(std::string_view name) {
  if (auto it = targets_.find(name); it != targets_.end()) return *it->second;
  auto target = std::make_unique<Framebuffer>();
  if (target->ensure(Framebuffer::Kind::ColorTexture, kSize, kSize)) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->id());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    // The failed target is stored below as well, so the error is logged once per name, and find
    // returns null while it stays invalid.
    log::error("cannot make the render texture '" + std::string(name) + "'");
  }
  return *targets_.emplace(std::string(name), std::move(target)).first->second;
}

const Framebuffer* RenderTextures::find(std::string_view name) const {
  const auto it = targets_.find(name);
  return it == targets_.end() || !it->second->valid() ? nullptr : it->second.get();
}

}  // namespace engine
