#include "game/menus/now_loading.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

namespace game {
namespace {

constexpr engine::Vec3 kHiddenPosition{0, -3, 0};
constexpr engine::Vec3 kShownPosition{0, 7.5f, 0};
constexpr float kFadePerSecond = 2;  // opaque in half a second, the shortest wait before a load

}  // namespace

void nowLoading::describe(engine::Fields<nowLoading>& f) {
  f.field("fadeFlag", &nowLoading::fadeFlag);
  f.classValue("canFade", &nowLoading::canFade);
}

void nowLoading::start() {
  canFade = false;
  fadeFlag = false;
  object().setPosition(kHiddenPosition);
  setAlpha(0);
}

void nowLoading::update() {
  if (!canFade || fadeFlag) return;
  fadeFlag = true;
  startRoutine(fade());
}

engine::Routine nowLoading::fade() {
  object().setPosition(kShownPosition);
  float t = 0;
  while (t < 1 && fadeFlag) {
    t += kFadePerSecond * engine::Time::deltaTime();
    setAlpha(t);
    co_await engine::NextFrame{};
  }
}

void nowLoading::fadeBack() {
  canFade = false;
  fadeFlag = false;
  startRoutine(fadeOut());
}

// Ends early when a new scene change starts the fade again.
engine::Routine nowLoading::fadeOut() {
  const auto* renderer = object().get<engine::MeshRenderer>();
  float a = renderer ? renderer->color().a : 0;
  while (a > 0 && !fadeFlag) {
    a -= kFadePerSecond * engine::Time::deltaTime();
    setAlpha(a);
    co_await engine::NextFrame{};
  }
  if (!fadeFlag) object().setPosition(kHiddenPosition);
}

void nowLoading::setAlpha(float alpha) {
  auto* renderer = object().get<engine::MeshRenderer>();
  if (!renderer) return;
  engine::Color c = renderer->color();
  // The last step may overshoot; a colour's alpha stays between clear and opaque.
  c.a = std::clamp(alpha, 0.0f, 1.0f);
  renderer->setColor(c);
}

}  // namespace game
