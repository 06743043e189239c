#pragma once
// Tells the player, on top of every scene, what the preference store has to say: that saving has
// started to fail, or that a damaged store was set aside. Each message shows for a few seconds;
// messages that come while one shows are added below it.
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace engine {
class Object;
class PreferenceStore;
}  // namespace engine

namespace engine::ui {
class Text;
}

namespace game {

class PreferenceNotice : public engine::System {
 public:
  static constexpr float kShowSeconds = 10;

  explicit PreferenceNotice(engine::PreferenceStore& store) : store_(store) {}
  void runPhase(engine::FramePhase phase, engine::Engine& engine) override;

  // The text on screen; empty when nothing shows.
  [[nodiscard]] std::string shownText() const;

 private:
  void show(engine::Engine& engine, const std::vector<std::string>& messages);

  engine::PreferenceStore& store_;
  engine::Object* banner_ = nullptr;  // kept across loads once made
  engine::ui::Text* text_ = nullptr;
  float secondsLeft_ = 0;
};

}  // namespace game
