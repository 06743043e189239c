/*
 * Scrolls a material's texture, and its bump texture if wanted, by a steadily growing offset.
 */
#include "game/campaign/scrolling_uvs.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void ScrollingUVs::describe(engine::Fields<ScrollingUVs>& f) {
  f.field("materialIndex", &ScrollingUVs::materialIndex)
      .field("uvAnimationRate", &ScrollingUVs::uvAnimationRate)
      .field("textureName", &ScrollingUVs::textureName)
      .field("ScrollBump", &ScrollingUVs::ScrollBump)
      .field("bumpName", &ScrollingUVs::bumpName)
      .field("uvOffset", &ScrollingUVs::uvOffset);
}

void ScrollingUVs::lateUpdate() {
  // The offset grows before the checks, so a renderer that is switched off and on again continues
  // where the motion would have been. A rate of 0.5 gives 1 after two seconds.
  uvOffset += uvAnimationRate * engine::Time::deltaTime();
  auto* renderer = object().get<engine::MeshRenderer>();
  if (!renderer || !renderer->enabled() || !renderer->material(materialIndex)) return;
  renderer->setTextureOffset(materialIndex, textureName, uvOffset);
  // The same offset keeps the bumps aligned with the picture.
  if (ScrollBump) renderer->setTextureOffset(materialIndex, bumpName, uvOffset);
}

}  // namespace game
