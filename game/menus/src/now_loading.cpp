/*
 * Fades in a loading screen when the shared canFade flag is raised, and fades world-space canvases
 * out in step. update() starts the fade once per request, with fadeFlag as the latch.
 * sceneFailed() takes everything back and shows a notice for a while, after which a new request
 * can start.
 */
#include "game/menus/now_loading.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"

namespace game {
namespace {

constexpr engine::Vec3 kHiddenPosition{0, -3, 0};
constexpr engine::Vec3 kShownPosition{0, 7.5f, 0};
constexpr float kFadePerSecond = 2;  // opaque in half a second, the shortest wait before a load

}  // namespace

void nowLoading::describe(engine::Fields<nowLoading>& f) {
  f.field("fadeFlag", &nowLoading::fadeFlag);
  f.field("notice", &nowLoading::notice);
  f.field("noticeSeconds", &nowLoading::noticeSeconds);
  f.classValue("canFade", &nowLoading::canFade);
}

void nowLoading::start() {
  // canFade belongs to the class and outlives the scene; a request left from the last load would
  // otherwise start a fade at once.
  canFade = false;
  fadeFlag = false;
  object().setPosition(kHiddenPosition);
  setAlpha(0);
  if (engine::Object* n = notice.get()) n->setShown(false);
}

void nowLoading::update() {
  if (!canFade || fadeFlag) return;
  fadeFlag = true;
  startRoutine(fade());
}

engine::Routine nowLoading::fade() {
  object().setPosition(kShownPosition);
  float t = 0;
  // With frames of 0.125 s, t grows by 0.25 and reaches 1 in four steps. Checking fadeFlag lets
  // sceneFailed() end a running fade, which would otherwise raise the alpha again.
  while (t < 1 && fadeFlag) {
    t += kFadePerSecond * engine::Time::deltaTime();
    setAlpha(t);
    co_await engine::NextFrame{};
  }
}

void nowLoading::sceneFailed() {
  canFade = false;
  fadeFlag = false;
  object().setPosition(kHiddenPosition);
  setAlpha(0);
  if (notice.get()) startRoutine(showNotice());
}

engine::Routine nowLoading::showNotice() {
  if (engine::Object* n = notice.get()) n->setShown(true);
  co_await engine::WaitSeconds{noticeSeconds};
  // Looked up anew, because the object may have gone during the wait.
  if (engine::Object* n = notice.get()) n->setShown(false);
}

void nowLoading::setAlpha(float alpha) {
  // The last step may overshoot; a colour's alpha stops at opaque.
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (auto* renderer = object().get<engine::MeshRenderer>()) {
    engine::Color c = renderer->color();
    c.a = alpha;
    renderer->setColor(c);
  }
  for (engine::ui::Canvas* canvas : object().world().findAllComponents<engine::ui::Canvas>())
    if (canvas->renderMode == engine::ui::RenderMode::WorldSpace)
      if (auto* group = canvas->object().get<engine::ui::AlphaGroup>()) group->alpha = 1 - alpha;
}

}  // namespace game
