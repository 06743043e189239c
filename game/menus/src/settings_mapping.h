#pragma once
// How the settings menu's stored values map to the engine's quality settings and back. Values
// outside a mapping give nothing: the caller then leaves the engine or the control as it is.
#include <optional>

#include "engine/render/quality_settings.h"

namespace game::settings_mapping {

// "blendWeights" 0, 1, 2 <-> 1, 2, 4 bones per vertex.
std::optional<int> bonesFor(int stored);
std::optional<int> blendWeightsIndexFor(int bones);

// "anisotropicFiltering" 0, 1, 2 <-> off, where textures ask, forced.
std::optional<engine::AnisotropicFiltering> anisotropicFilteringFor(int stored);
int anisotropicFilteringIndexFor(engine::AnisotropicFiltering mode);

// "shadowProjection" 0, 1 <-> close fit, stable fit.
std::optional<engine::ShadowProjection> shadowProjectionFor(int stored);
int shadowProjectionIndexFor(engine::ShadowProjection projection);

// The anti-aliasing drop-down's options 0..3 <-> 0, 2, 4, 8 samples.
std::optional<int> antiAliasingSamplesFor(int option);
std::optional<int> antiAliasingOptionFor(int samples);

// A slider's float as the whole number stored for it: cut toward zero, NaN as 0, held inside the
// 32-bit range.
int wholeNumber(float value);

}  // namespace game::settings_mapping
