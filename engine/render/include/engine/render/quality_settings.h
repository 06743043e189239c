#pragma once
// The graphics quality of the whole process: named levels and the detail settings a level sets.
// Game code reads and sets them here; the renderer and the window apply them on the next frame.
#include <string>
#include <vector>

namespace engine {

enum class AnisotropicFiltering { Disable, Enable, ForceEnable };  // Enable: where a texture asks for it
enum class ShadowProjection { CloseFit, StableFit };

// What one quality level sets.
struct QualityLevel {
  std::string name;
  int antiAliasing = 0;        // samples per pixel
  int vSyncCount = 0;          // screen refreshes to wait for each frame; 0 is off
  int masterTextureLimit = 0;  // mip levels left out: 0 full resolution, each step halves
  AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Disable;
  float shadowDistance = 0;  // world units from the camera that shadows reach; 0: no shadows
  int shadowCascades = 0;    // 0, 2 or 4
  ShadowProjection shadowProjection = ShadowProjection::StableFit;
  int blendWeights = 1;      // bones per skinned vertex: 1, 2 or 4
  int shadowResolution = 0;  // pixels per side of the shadow map, cascades share it; 0: no shadows
};

struct QualitySettings {
  // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int defaultLevel();

  static int level();
  // Applying a level resets every detail setting to the level's values. An index outside the
  // list is clamped into it.
  static void setLevel(int index);

  // Any value is kept as given; the renderer uses the nearest count the device supports
  // (below 2: off).
  static int antiAliasing();
  static void setAntiAliasing(int samples);
  static int vSyncCount();
  static void setVSyncCount(int count);  // negative counts are 0
  static int masterTextureLimit();
  static void setMasterTextureLimit(int limit);  // negative limits are 0
  static AnisotropicFiltering anisotropicFiltering();
  static void setAnisotropicFiltering(AnisotropicFiltering mode);
  static float shadowDistance();
  static void setShadowDistance(float distance);  // negative distances are 0
  static int shadowCascades();
  // 0, 2 or 4; other counts take the next lower of these (1 is 0, 3 is 2, above 4 is 4).
  static void setShadowCascades(int count);
  static ShadowProjection shadowProjection();
  static void setShadowProjection(ShadowProjection projection);
  // Bones per skinned vertex: 1, 2 or 4. Any other count is refused with a warning.
  static int blendWeights();
  static void setBlendWeights(int bones);
  // Set by the level alone.
  static int shadowResolution();

  // Increases with every change, so that the renderer and window re-apply only when needed.
  static unsigned revision();
};

}  // namespace engine
