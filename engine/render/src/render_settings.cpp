/*
 * Supplies scene-wide ambient light and fog through a component of the current world. Without a
 * world or such a component, ambient light is read from and written to gSceneAmbient, which
 * resetSceneDefaults restores.
 */
#include "engine/render/render_settings.h"

#include "engine/core/class_wide.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {
ClassWide<Color> gSceneAmbient{kDefaultAmbientLight};  // per game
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
  return s ? s->ambientLight : gSceneAmbient.value();
}

void RenderSettings::setAmbientLight(const Color& color) {
  // Writes where ambient() reads: a colour put in the fallback would go unseen while a component
  // exists.
  if (RenderSettings* s = current())
    s->ambientLight = color;
  else
    gSceneAmbient = color;
}

void RenderSettings::resetSceneDefaults() { gSceneAmbient = kDefaultAmbientLight; }

}  // namespace engine
