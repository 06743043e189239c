/*
 * Widens a perspective camera's vertical field of view on screens narrower than the reference
 * aspect, keeping the visible width. Late updates start from the angle recorded at start, so the
 * widening never compounds.
 */
#include "game/controls/fit_view_width.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/object.h"

namespace game {
namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kWidestView = 150;  // degrees; past this the picture is more distortion than field

}  // namespace

void FitViewWidth::describe(engine::Fields<FitViewWidth>& f) { f.field("referenceAspect", &FitViewWidth::referenceAspect); }

float FitViewWidth::fittedFieldOfView(float fieldOfView, float aspect, float referenceAspect) {
  if (!(aspect > 0) || !(referenceAspect > 0) || aspect >= referenceAspect) return fieldOfView;
  // Width is the half-height tangent times the aspect: 60 degrees made for 16:9 becomes about 75
  // on 4:3.
  const float halfHeight = std::tan(fieldOfView * 0.5f / kDegrees) * referenceAspect / aspect;
  return std::min(2 * std::atan(halfHeight) * kDegrees, kWidestView);
}

void FitViewWidth::start() {
  if (auto* cam = object().get<engine::Camera>()) sceneFieldOfView_ = cam->fieldOfView;
}

void FitViewWidth::lateUpdate() {
  auto* cam = object().get<engine::Camera>();
  if (!cam || cam->orthographic) return;
  cam->fieldOfView = fittedFieldOfView(sceneFieldOfView_, cam->aspect(), referenceAspect);
}

}  // namespace game
