#pragma once
// The render module's scene components.
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace engine {

// Registers MeshRenderer, Light and RenderSettings.
void registerRenderComponents();

}  // namespace engine
