/*
 * Builds and tears down the engine that the menu tests run in, with shortcuts for stepping frames,
 * placing objects and tapping. The constructor registers the component types, then installs one
 * recorder as device, advert service and share bridge, so requests from game code land in a single
 * ordered log. Those pointers, the current preference store and a few class-wide values are shared
 * by the whole process, so two worlds must not be alive at once. The destructor clears the
 * pointers again.
 */
#include "menu_world.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "game/menus/music_player_always_alive.h"
#include "game/menus/now_loading.h"
#include "game/menus/register_menu_components.h"

namespace menus_test {

size_t Requests::count(const std::string& entry) const {
  return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
}

MenuWorld::MenuWorld() : prefs_(engine::PreferenceStore::inMemory()) {
  engine::Assets::setRoots({std::string(BM_SOURCE_DIR) + "/assets"});
  engine::registerCameraComponents();
  engine::registerPhysicsComponents();
  engine::registerAudioComponents();
  game::registerMenuComponents();
  engine_.addSystem(&input_);
  engine_.setSceneSource(&scenes_);
  engine_.setBuildList({"splash", "menu", "scene1"});
  physics_ = std::make_unique<engine::PhysicsSystem>(engine_);
  engine::PreferenceStore::setCurrent(prefs_.get());
  game::Device::setCurrent(&requests_);
  game::AdvertisingService::setCurrent(&requests_);
  game::ShareBridge::setCurrent(&requests_);
  // Class-wide values outlive a world; each test starts from a fresh run.
  game::nowLoading::canFade = false;
  game::musicPlayerAlwaysAlive::initFirstInstance = false;
  engine::Time::setTimeScale(1);
}

MenuWorld::~MenuWorld() {
  // The objects go first, while the physics system, the store and the recorders they may use still
  // exist. The shared pointers are cleared next, before the members they point to are destroyed.
  world().clearScene();
  physics_.reset();
  game::Device::setCurrent(nullptr);
  game::AdvertisingService::setCurrent(nullptr);
  game::ShareBridge::setCurrent(nullptr);
  engine::PreferenceStore::setCurrent(nullptr);
}

engine::Object* MenuWorld::object(const std::string& name) { return world().create(name); }

void MenuWorld::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine_.step(dt);
}

void MenuWorld::addCamera() {
  engine::Object* cam = object("Main Camera");
  cam->setPosition({0, 20, 0});
  cam->setRotation(engine::fromEuler({90, 0, 0}));
  cam->add<engine::Camera>()->isMain = true;
}

engine::Object* MenuWorld::addButton(const std::string& name, engine::Vec3 position) {
  engine::Object* button = object(name);
  button->setPosition(position);
  button->setLocalScale({4, 0.4f, 2});
  button->add<engine::BoxCollider>();
  return button;
}

void MenuWorld::tap(const engine::Object& target) {
  // Needs a main camera, so addCamera() has to be called before the first tap. The pointer goes to
  // the projection of the target's position.
  const engine::Vec3 screen = engine::Camera::main()->worldToScreenPoint(target.position());
  input().queuePointer({screen.x, screen.y});
  input().queueMouseButton(0, true);
  // Press and release get a frame each, so the game sees the button down in one frame and up in
  // the next.
  frames(1);
  input().queueMouseButton(0, false);
  frames(1);
}

}  // namespace menus_test
