#pragma once
// The scene's lighting and fog, one per scene. Without one the renderer uses the defaults below.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

inline constexpr Color kDefaultAmbientLight{0.4f, 0.4f, 0.4f, 1};

class RenderSettings : public Component {
 public:
  Color ambientLight = kDefaultAmbientLight;  // light everywhere, shadows included
  bool fog = false;
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  float fogStart = 50;  // world units from the camera where fog begins
  float fogEnd = 300;   // and where it hides everything

  static void describe(Fields<RenderSettings>& f);

  // The first shown settings of the running world, or null.
  static RenderSettings* current();
  // The running scene's ambient light; without a settings object it is kept until the next scene.
  static Color ambient();
  static void setAmbientLight(const Color& color);
  // The renderer's light for a scene without settings; a scene load puts the default back.
  static void resetSceneDefaults();
};

}  // namespace engine
