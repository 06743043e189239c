/*
 * Holds the process-wide render quality: a table of presets and one mutable copy of the chosen
 * preset. setLevel replaces the whole copy, while the other setters change a single value in it
 * and leave the preset table alone. Accepted changes raise a revision number, which lets a reader
 * such as RenderSystem compare one integer instead of all the values. There is no locking, so
 * calls must not race with one another.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

using AF = AnisotropicFiltering;
using SP = ShadowProjection;

// clang-format off
const std::vector<QualityLevel> kLevels = {
    //  name       AA vsync mip  anisotropic  distance cascades projection  bones shadow map
    {"Very Low",   0, 0,    1,   AF::Disable, 15,      0,       SP::StableFit, 1, 0},
    {"Low",        0, 0,    0,   AF::Disable, 20,      0,       SP::StableFit, 2, 1024},
    {"Medium",     0, 1,    0,   AF::Enable,  40,      0,       SP::StableFit, 2, 2048},
    {"High",       2, 1,    0,   AF::Enable,  70,      2,       SP::StableFit, 2, 2048},
    {"Very High",  4, 1,    0,   AF::Enable,  120,     2,       SP::StableFit, 4, 4096},
    {"Ultra",      8, 1,    0,   AF::ForceEnable, 150, 4,       SP::StableFit, 4, 4096},
};
// clang-format on
// Shadows without multisampling: software renderers still draw it at a playable rate.
constexpr int kDefaultLevel = 2;

struct State {
  // Index of the last preset chosen. It does not change when single values are overridden, so
  // current may differ from kLevels[level].
  int level = kDefaultLevel;
  QualityLevel current = kLevels[kDefaultLevel];
  // Starts at 1 so that a reader whose remembered revision is 0 applies the settings the first
  // time it looks.
  unsigned revision = 1;
};

// The state is created on the first call and copies an entry of kLevels, so that call must come
// after the table has been constructed.
State& state() {
  static State s;
  return s;
}

// Counts calls, not differences: setting a value to what it already was still makes readers apply
// the settings again.
void changed() { ++state().revision; }

}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() { return kLevels; }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : kLevels) out.push_back(l.name);
  return out;
}

int QualitySettings::defaultLevel() { return kDefaultLevel; }
int QualitySettings::level() { return state().level; }

void QualitySettings::setLevel(int index) {
  const int last = static_cast<int>(kLevels.size()) - 1;
  if (index < 0 || index > last) log::warning("quality level " + std::to_string(index) + " does not exist; clamped");
  state().level = std::clamp(index, 0, last);
  // Overwrites earlier single overrides, so pick the level first and adjust values afterwards. An
  // index of 9 is clamped to 5 and loads "Ultra".
  state().current = kLevels[static_cast<size_t>(state().level)];
  changed();
}

int QualitySettings::antiAliasing() { return state().current.antiAliasing; }
void QualitySettings::setAntiAliasing(int samples) {
  // Stored as given, without a range check; RenderSystem caps it at the device's limit and treats
  // anything below 2 as off.
  state().current.antiAliasing = samples;
  changed();
}

int QualitySettings::vSyncCount() { return state().current.vSyncCount; }
void QualitySettings::setVSyncCount(int count) {
  state().current.vSyncCount = std::max(0, count);
  changed();
}

int QualitySettings::masterTextureLimit() { return state().current.masterTextureLimit; }
void QualitySettings::setMasterTextureLimit(int limit) {
  state().current.masterTextureLimit = std::max(0, limit);
  changed();
}

AnisotropicFiltering QualitySettings::anisotropicFiltering() { return state().current.anisotropicFiltering; }
void QualitySettings::setAnisotropicFiltering(AnisotropicFiltering mode) {
  state().current.anisotropicFiltering = mode;
  changed();
}

float QualitySettings::shadowDistance() { return state().current.shadowDistance; }
void QualitySettings::setShadowDistance(float distance) {
  state().current.shadowDistance = std::max(0.0f, distance);
  changed();
}

int QualitySettings::shadowCascades() { return state().current.shadowCascades; }
void QualitySettings::setShadowCascades(int count) {
  // Rounds down to a supported count: 3 becomes 2, 7 becomes 4, and 1 or a negative number becomes
  // 0.
  state().current.shadowCascades = count >= 4 ? 4 : (count >= 2 ? 2 : 0);
  changed();
}

ShadowProjection QualitySettings::shadowProjection() { return state().current.shadowProjection; }
void QualitySettings::setShadowProjection(ShadowProjection projection) {
  state().current.shadowProjection = projection;
  changed();
}

int QualitySettings::blendWeights() { return state().current.blendWeights; }
void QualitySettings::setBlendWeights(int bones) {
  // Unlike the setters that clamp, this one rejects a bad count: the old value stays and the
  // revision does not move.
  if (bones != 1 && bones != 2 && bones != 4) {
    log::warning("bones per vertex must be 1, 2 or 4, got " + std::to_string(bones));
    return;
  }
  state().current.blendWeights = bones;
  changed();
}

int QualitySettings::shadowResolution() { return state().current.shadowResolution; }
unsigned QualitySettings::revision() { return state().revision; }

}  // namespace engine
