#include "engine/render/render_settings.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {
Color gSceneAmbient = kDefaultAmbientLight;
}  // namespace

void RenderSettings::describe(Fields<RenderSettings>& f) {
  f.field("ambientLight", &RenderSettings::ambientLight)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogStart", &RenderSettings::fogStart)
      .field("fogEnd", &RenderSettings::fogEnd);
}

RenderSettings* RenderSettings::current() {
  World* world = World::currentOrNull();
  return world ? world->findComponent<RenderSettings>() : nullptr;
}

Color RenderSettings::ambient() {
  const RenderSettings* s = current();
  return s ? s->ambientLight : gSceneAmbient;
}

void RenderSettings::setAmbientLight(const Color& color) {
  if (RenderSettings* s = current())
    s->ambientLight = color;
  else
    gSceneAmbient = color;
}

void RenderSettings::resetSceneDefaults() { gSceneAmbient = kDefaultAmbientLight; }

}  // namespace engine
