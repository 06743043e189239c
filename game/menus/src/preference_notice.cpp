/*
 * Shows messages from the preference store in a strip across the top of the screen for a limited
 * time. Each input phase takes the waiting messages, passes them to show and counts secondsLeft_
 * down. The banner is built for the first message and then reused, in later scenes too.
 */
#include "game/menus/preference_notice.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

namespace game {

void PreferenceNotice::runPhase(engine::FramePhase phase, engine::Engine& engine) {
  if (phase != engine::FramePhase::Input) return;
  if (std::vector<std::string> messages = store_.takeNotices(); !messages.empty()) show(engine, messages);
  if (secondsLeft_ <= 0) return;
  // Unscaled time, so that the notice still runs out while a menu holds the time scale at 0.
  secondsLeft_ -= engine::Time::unscaledDeltaTime();
  if (secondsLeft_ <= 0 && banner_ != nullptr) {
    // Emptied so that the next notice starts afresh, since show appends to the text it finds.
    text_->text.clear();
    banner_->setShown(false);
  }
}

std::string PreferenceNotice::shownText() const {
  return banner_ != nullptr && banner_->shown() ? text_->text : std::string();
}

void PreferenceNotice::show(engine::Engine& engine, const std::vector<std::string>& messages) {
  if (banner_ == nullptr) {
    // A strip across the top of the screen, over every other canvas.
    engine::World& world = engine.world();
    banner_ = world.create("Preference notice");
    auto* canvas = banner_->add<engine::ui::Canvas>();
    canvas->sortOrder = 1000;
    banner_->add<engine::ui::RectLayout>();
    engine::Object* strip = world.create("Strip", banner_);
    auto* stripRect = strip->add<engine::ui::RectLayout>();
    stripRect->anchorMin = {0, 1};
    stripRect->anchorMax = {1, 1};
    stripRect->pivot = {0.5f, 1};
    stripRect->sizeDelta = {0, 96};
    strip->add<engine::ui::Image>()->color = {0.1f, 0.05f, 0.05f, 0.85f};
    engine::Object* label = world.create("Text", strip);
    auto* labelRect = label->add<engine::ui::RectLayout>();
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    // Stretched over the strip but 16 units less in height: 80 of the strip's 96.
    labelRect->sizeDelta = {-32, -16};
    text_ = label->add<engine::ui::Text>();
    text_->fontSize = 20;
    text_->alignment = engine::ui::TextAlignment::MiddleCenter;
    text_->color = {1, 0.9f, 0.7f, 1};
    world.keepAcrossLoads(banner_);
  }
  // Messages that arrive while the banner is up join the earlier ones on new lines, and the
  // countdown starts again for them all.
  for (const std::string& m : messages) text_->text += (text_->text.empty() ? "" : "\n") + m;
  banner_->setShown(true);
  secondsLeft_ = kShowSeconds;
}

}  // namespace game
