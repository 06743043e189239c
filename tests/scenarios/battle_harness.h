#pragma once
// The battle scene "scene1" run headless in-process with every engine system it needs, a fresh
// in-memory preference store, and helpers that act as the player would: press buttons, tap the
// battlefield. The scene's wave spawner sends the enemy; tests that place their own enemies stop it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/scene_files.h"
#include "engine/fx/effects_system.h"
#include "engine/input/input.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"
#include "game/campaign/castle.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "modules.h"

namespace scenario {

inline constexpr double kFrame = 1.0 / 60;

class Battle {
 public:
  // "CurrentLevel" as the level map would write it; nullopt leaves the key absent. `beforeLoad`
  // runs in this battle's engine before the scene loads (class-wide settings of the device).
  explicit Battle(std::optional<std::string> level, const std::function<void()>& beforeLoad = {})
      : prefs_(engine::PreferenceStore::inMemory()), physics_(engine_), navigation_(engine_),
        audio_(engine::AudioSystem::create(true)) {
    app::registerAllComponents();  // as the game does, so that no component of the scene goes missing
    engine::Assets::setRoots({std::string(BM_SOURCE_DIR) + "/assets", std::string(BM_BINARY_DIR) + "/assets"});
    engine::PreferenceStore::setCurrent(prefs_.get());
    if (level) prefs_->setString("CurrentLevel", *level);
    engine_.setSceneSource(&files_);
    engine_.world().setTemplateSource(&files_);
    engine_.addSystem(&input_);
    engine_.addSystem(&animation_);
    engine_.addSystem(&effects_);
    engine_.addSystem(audio_.get());
    engine_.addSystem(&events_);
    engine_.addSystem(&ui_);
    if (beforeLoad) beforeLoad();
    loaded_ = engine_.loadSceneNow("scene1");
  }
  ~Battle() {
    engine_.world().clearScene();
    engine::PreferenceStore::setCurrent(nullptr);
  }
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  bool loaded() const { return loaded_; }
  engine::Engine& engine() { return engine_; }
  engine::World& world() { return engine_.world(); }
  engine::PreferenceStore& prefs() { return *prefs_; }
  game::Manager& manager() { return *world().findByName("Manager")->get<game::Manager>(); }
  game::CharacterManager& army() { return *world().findByName("Manager")->get<game::CharacterManager>(); }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.step(frame_);
  }
  void run(double seconds) { step(static_cast<int>(seconds / frame_ + 0.5)); }
  // Long balance runs step in longer frames.
  void setFrame(double seconds) { frame_ = seconds; }

  // Removes the scene's wave spawner before it starts, for tests that place every enemy themselves.
  void stopWaves() {
    if (engine::Object* spawner = world().findByName("Enemy waves")) world().destroy(spawner);
  }

  // Fires a bound operation as a button would.
  void call(const std::string& component, const std::string& op, std::vector<engine::Value> args = {}) {
    std::string error;
    ASSERT_TRUE(engine::invokeOperation(*world().findByName("Manager"), component, op, args, error)) << error;
  }
  void startBattle() {
    step();  // the scene's first frame: starts run, the start panel holds the time scale at 0
    call("Manager", "startGame");
  }

  // A left click on the battlefield at a world point, seen by the main camera.
  void tap(const engine::Vec3& point) {
    const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(point);
    click({s.x, s.y});
  }
  // A left click at a screen point, pixels from the bottom-left.
  void click(engine::Vec2 screen) {
    input_.state().queuePointer(screen);
    input_.state().queueMouseButton(0, true);
    step();
    input_.state().queueMouseButton(0, false);
    step();
  }
  // Moves the pointer without a press and runs a frame.
  void pointTo(engine::Vec2 screen) {
    input_.state().queuePointer(screen);
    step();
  }
  // The screen centre of an interface object, by its path.
  engine::Vec2 centreOf(const std::string& path) {
    engine::Object* o = world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    const auto* rect = o ? o->get<engine::ui::RectLayout>() : nullptr;
    return rect ? rect->screenRect().center() : engine::Vec2(-1, -1);
  }
  // Chooses a troop as its deploy button does and taps the battlefield. Only troop types the
  // player has (those with a button) can be chosen; the unit shop decides which those are.
  void deploy(int troop, const engine::Vec3& point) {
    if (!hasButton(troop)) {
      ADD_FAILURE() << "troop " << troop << " has no deploy button: it is not unlocked";
      return;
    }
    call("CharacterManager", "selectUnit", {troop});
    tap(point);
  }
  bool hasButton(int troop) {
    const auto& troops = army().troops;
    return troop >= 0 && static_cast<size_t>(troop) < troops.size() && troops[static_cast<size_t>(troop)].button.get() != nullptr;
  }
  // Stores every troop type as bought in the unit shop, before the battle starts.
  void unlockEveryTroop() {
    for (size_t i = 1; i < army().troops.size(); ++i) prefs_->setInt("unit" + std::to_string(i), 1);
  }

  // One copy of each named enemy template at a point, under "Enemies".
  void placeEnemies(const std::vector<std::string>& templates, const engine::Vec3& at) {
    engine::Object* parent = world().findByName("Enemies");
    if (!parent) parent = world().create("Enemies");
    for (const std::string& name : templates) {
      engine::Object* t = world().findTemplate(name);
      ASSERT_NE(t, nullptr) << name;
      world().instantiate(*t, at, engine::fromEuler({0, -90, 0}), parent, true);
    }
  }

  std::vector<game::Castle*> parts(const std::string& tag) {
    std::vector<game::Castle*> out;
    for (engine::Object* o : world().findAllWithTag(tag)) out.push_back(o->get<game::Castle>());
    return out;
  }
  bool shown(const std::string& name) {
    engine::Object* o = world().findByPath(name);
    return o && o->shownSelf();
  }

 private:
  std::unique_ptr<engine::PreferenceStore> prefs_;
  engine::Engine engine_;
  engine::SceneFiles files_;
  engine::PhysicsSystem physics_;
  engine::NavigationSystem navigation_;
  engine::InputSystem input_;
  engine::AnimationSystem animation_;
  engine::EffectsSystem effects_;
  std::unique_ptr<engine::AudioSystem> audio_;
  engine::ui::EventSystem events_;
  engine::ui::UiSystem ui_;
  bool loaded_ = false;
  double frame_ = kFrame;
};

// The seven enemy templates that a wave group holds.
inline const std::vector<std::string>& enemyGroup() {
  static const std::vector<std::string> group{"Enemy swordsman", "Enemy archer", "Enemy spearman", "Enemy axeman",
                                              "Enemy wizard", "Enemy lancer", "Enemy giant"};
  return group;
}

}  // namespace scenario
