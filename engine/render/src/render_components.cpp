/*
 * Registers the rendering components by name; call it before looking them up there.
 */
#include "engine/render/render_components.h"

namespace engine {

void registerRenderComponents() {
  registry().add<MeshRenderer>("MeshRenderer");
  registry().add<Light>("Light");
  registry().add<RenderSettings>("RenderSettings");
}

}  // namespace engine
