#pragma once
// Keeps the battlefield's width in view on screens narrower than the scene was framed for: below
// `referenceAspect` the camera's vertical field of view widens so that the horizontal one stays.
// Wider screens keep the scene's field of view (they see more at the sides).
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class FitViewWidth : public engine::Component {
 public:
  float referenceAspect = 16.0f / 9.0f;  // [> 0] width over height the scene was framed for

  static void describe(engine::Fields<FitViewWidth>& f);
  void start() override;
  void lateUpdate() override;

  // The vertical field of view, in degrees, that shows as much width at `aspect` as
  // `fieldOfView` shows at `referenceAspect`.
  static float fittedFieldOfView(float fieldOfView, float aspect, float referenceAspect);

 private:
  float sceneFieldOfView_ = 0;
};

}  // namespace game
