#pragma once
// Where the sun's shadow maps lie: the camera's view out to the shadow distance, cut into
// cascades, each fitted into an orthographic view along the light.
#include "engine/core/math.h"
#include "engine/render/quality_settings.h"

namespace engine {

// What a cascade fit needs to know of the camera.
struct ViewVolume {
  Vec3 position{0, 0, 0};
  Quat rotation = identityRotation();
  bool orthographic = false;
  float fieldOfView = 60;  // vertical degrees
  float orthographicSize = 5;
  float aspect = 1;
  float nearClip = 0.3f;
  float farClip = 1000;
};

struct ShadowCascades {
  int count = 0;                      // 0: no shadows this frame
  Mat4 lightViewProjection[4];        // what the cascade's map is drawn with
  Mat4 worldToMap[4];                 // world to the cascade's [0, 1] cube
  float ends[4] = {0, 0, 0, 0};       // view depth where each cascade stops
  float texelSize[4] = {0, 0, 0, 0};  // world units per shadow-map texel
};

// `cascades` is the quality setting (0, 2 or 4; 0 gives one map). `casterNear` is the smallest
// depth along the light of anything that casts a shadow, so that casters outside the view still
// reach the maps.
ShadowCascades fitShadowCascades(const ViewVolume& view, const Vec3& lightDirection, float shadowDistance, int cascades,
                                 ShadowProjection projection, int tileResolution, float casterNear);

// The light's view: +z along the light, x and y across it.
Mat4 lightView(const Vec3& lightDirection);

}  // namespace engine
