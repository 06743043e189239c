#include "game/campaign/character_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/light.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_layout.h"
#include "game/campaign/character.h"
#include "game/campaign/mobile_modes.h"
#include "game/core/preference_keys.h"
#include "scene_helpers.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kIncome = 100;
constexpr float kFirstIncomeAfter = 1;  // game seconds after the start
constexpr float kIncomeEvery = 5;
constexpr double kAddedGoldShownFor = 0.7;
constexpr double kGoldWarningShownFor = 2;
constexpr float kAimingLightHeight = 75;
constexpr int kFirstListSize = 11;  // troop types 0..10 go in the first list
const engine::Color kGrey{0.7f, 0.7f, 0.7f, 1};
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kCharged{0, 1, 1, 1};

void setImageColor(engine::Object* o, const engine::Color& c) {
  if (!o) return;
  if (auto* image = o->get<engine::ui::Image>()) image->color = c;
}

// The Character of a troop template: on the template or, failing that, on its first child with one.
const Character* templateCharacter(const engine::Object* templ) {
  if (!templ) return nullptr;
  if (const auto* c = templ->get<Character>()) return c;
  for (const engine::Object* child : templ->children())
    if (const auto* c = child->get<Character>()) return c;
  return nullptr;
}

bool pointerOverInterface() {
  const auto* events = engine::ui::EventSystem::current();
  return events && events->isPointerOverInterface();
}

bool touchOverInterface(int touchId) {
  const auto* events = engine::ui::EventSystem::current();
  return events && events->isPointerOverInterface(touchId);
}

}  // namespace

void CharacterManager::describe(engine::Fields<CharacterManager>& f) {
  f.field("rectangleStyle", &CharacterManager::rectangleStyle)
      .field("newUnitEffect", &CharacterManager::newUnitEffect)
      .field("cursorTexture", &CharacterManager::cursorTexture)
      .field("cursorTexture1", &CharacterManager::cursorTexture1)
      .field("highlightSelectedButton", &CharacterManager::highlightSelectedButton)
      .field("buttonHighlight", &CharacterManager::buttonHighlight)
      .field("button", &CharacterManager::button)
      .field("bombLoadingSpeed", &CharacterManager::bombLoadingSpeed)
      .field("BombRange", &CharacterManager::BombRange)
      .field("bombExplosion", &CharacterManager::bombExplosion)
      .field("deselectKey", &CharacterManager::deselectKey)
      .field("mobileDragInput", &CharacterManager::mobileDragInput)
      .field("originalPreviewSize", &CharacterManager::originalPreviewSize)
      .field("dragPreviewSize", &CharacterManager::dragPreviewSize)
      .field("troops", &CharacterManager::troops)
      .field("mouseDownPos", &CharacterManager::mouseDownPos)
      .field("mouseLastPos", &CharacterManager::mouseLastPos)
      .field("visible", &CharacterManager::visible)
      .field("isDown", &CharacterManager::isDown)
      .field("knights", &CharacterManager::knights)
      .field("selectedUnit", &CharacterManager::selectedUnit)
      .field("goldText", &CharacterManager::goldText)
      .field("goldWarning", &CharacterManager::goldWarning)
      .field("addedGoldText", &CharacterManager::addedGoldText)
      .field("characterList", &CharacterManager::characterList)
      .field("characterList2", &CharacterManager::characterList2)
      .field("characterParent", &CharacterManager::characterParent)
      .field("selectButton", &CharacterManager::selectButton)
      .field("bombLoadingBar", &CharacterManager::bombLoadingBar)
      .field("bombButton", &CharacterManager::bombButton)
      .field("bombProgress", &CharacterManager::bombProgress)
      .field("isPlacingBomb", &CharacterManager::isPlacingBomb)
      .field("bombRange", &CharacterManager::bombRange)
      .field("canDrag", &CharacterManager::canDrag)
      .field("dragPreview", &CharacterManager::dragPreview);
  f.classValue("startGold", &CharacterManager::startGold)
      .classValue("gold", &CharacterManager::gold)
      .classValue("target", &CharacterManager::target)
      .classValue("selectionMode", &CharacterManager::selectionMode);
  f.op("addCharacterButtons", &CharacterManager::addCharacterButtons)
      .op("selectUnit", &CharacterManager::selectUnit)
      .op("placeBomb", &CharacterManager::placeBomb)
      .op("selectCharacters", &CharacterManager::selectCharacters);
}

void CharacterManager::created() {
  engine::World& w = object().world();
  characterParent = w.create("Characters");
  selectButton = w.findByName("Character selection button");
  target = w.findByName("target");
  if (!w.findByName("Mobile")) {
    mobileDragInput = false;
  } else if (mobileDragInput) {
    highlightSelectedButton = false;
    if (engine::Object* unitsButton = w.findWithTag("Mobile units button")) unitsButton->setShown(true);
  }
  characterList = w.findByName("Character buttons");
  characterList2 = w.findByName("Character buttons2");
  goldText = w.findByName("gold text");
  addedGoldText = w.findByName("added gold text");
  goldWarning = w.findByName("gold warning");
  bombLoadingBar = w.findByName("Loading bar");
  bombButton = w.findByName("Bomb button");
  bombRange = w.findByName("Bomb range");
}

void CharacterManager::start() {
  if (target) target->setShown(false);
  engine::Platform::setCursor(cursorTexture);
  gold = startGold;
  selectionMode = false;
  if (addedGoldText) addedGoldText->setShown(false);
  if (goldWarning) goldWarning->setShown(false);
  repeat(kFirstIncomeAfter, kIncomeEvery, [this] { AddGold(); });
  if (bombRange) bombRange->setShown(false);
  isPlacingBomb = false;
}

void CharacterManager::AddGold() {
  gold += kIncome;
  startRoutine(AddedGoldText());
}

engine::Routine CharacterManager::AddedGoldText() {
  if (addedGoldText) addedGoldText->setShown(true);
  co_await engine::WaitSeconds{kAddedGoldShownFor};
  if (addedGoldText) addedGoldText->setShown(false);
}

engine::Routine CharacterManager::GoldWarning() {
  if (!goldWarning || goldWarning->shownSelf()) co_return;
  goldWarning->setShown(true);
  co_await engine::WaitSeconds{kGoldWarningShownFor};
  if (goldWarning) goldWarning->setShown(false);
}

int CharacterManager::chosenCost() const {
  return validTroop(selectedUnit) ? troops[static_cast<size_t>(selectedUnit)].troopCosts : 0;
}

bool CharacterManager::validTroop(int unit) const { return unit >= 0 && static_cast<size_t>(unit) < troops.size(); }

void CharacterManager::update() {
  engine::World& w = object().world();
  chargeBomb();
  detail::setTextUnder(goldText.get(), "Your Gold: " + std::to_string(gold));

  engine::RaycastHit hit;
  bool hasHit = false;
  if (engine::Camera* cam = engine::Camera::main())
    hasHit = engine::Physics::raycast(cam->screenPointToRay(engine::Input::mousePosition()), hit);
  engine::Object* touchLayer = w.findByName("Mobile");
  const bool overInterface = pointerOverInterface();

  if (engine::Input::getMouseButtonDown(0)) {
    if (gold < chosenCost() && !overInterface) startRoutine(GoldWarning());
    if (hasHit) {
      const bool onGround = hit.object->compareTag("Battle ground");
      if (onGround && !selectionMode && !isPlacingBomb && !overInterface && gold >= chosenCost() &&
          validTroop(selectedUnit) && (!touchLayer || MobileModes::deployMode) && !IsPointerOverUIObject())
        CreateUnit(hit);
      if (isPlacingBomb && !overInterface) fireBomb(hit.point);
      else if (onGround && isPlacingBomb && overInterface) cancelAiming();
    }
  }

  if (hasHit && isPlacingBomb && !overInterface && bombRange) {
    bombRange->setPosition(Vec3(hit.point.x, kAimingLightHeight, hit.point.z));
    if (auto* light = bombRange->get<engine::Light>()) light->spotAngle = BombRange;
    bombRange->setShown(true);
  }

  if (engine::Input::getMouseButtonDown(0) && selectionMode && !isPlacingBomb &&
      (!touchLayer || !MobileModes::selectionModeMove)) {
    mouseDownPos = engine::Input::mousePosition();
    visible = true;
    isDown = true;
  }
  if (isDown) {
    mouseLastPos = engine::Input::mousePosition();
    if (engine::Input::getMouseButtonUp(0)) {
      visible = false;
      isDown = false;
    }
  }

  knights.clear();
  for (engine::Object* k : w.findAllWithTag("Knight")) knights.emplace_back(k);
  if (!deselectKey.empty() && engine::Input::getKeyDown(deselectKey)) deselectAll();
  if (engine::Input::getKeyDown("space")) selectCharacters();

  tintAffordableButtons();

  const bool touching = engine::Input::touchCount() > 0;
  const bool firstTouchOverInterface =
      touching && touchOverInterface(engine::Input::getTouch(0).id);
  if (engine::Input::getMouseButtonUp(0) && mobileDragInput && canDrag) {
    canDrag = false;
    if (dragPreview) w.destroy(dragPreview.get());
    if (hasHit && touching && !firstTouchOverInterface) CreateUnit(hit);
  }
  if (engine::Input::getMouseButton(0) && canDrag && dragPreview) {
    const Vec2 p = engine::Input::mousePosition();
    dragPreview->setPosition(Vec3(p.x, p.y, 0));
    if (auto* image = dragPreview->get<engine::ui::Image>()) image->setEnabled(!firstTouchOverInterface);
  }
}

void CharacterManager::chargeBomb() {
  auto* bar = bombLoadingBar ? bombLoadingBar->get<engine::ui::Image>() : nullptr;
  auto* fire = bombButton ? bombButton->get<engine::ui::Button>() : nullptr;
  if (bombProgress < 1) {
    bombProgress += bombLoadingSpeed * engine::Time::deltaTime();
    if (bar) bar->color = kRed;
    if (fire) fire->interactable = false;
  } else {
    bombProgress = 1;
    if (bar) bar->color = kCharged;
    if (fire) fire->interactable = true;
  }
  if (bar) bar->setFillAmount(bombProgress);
}

void CharacterManager::tintAffordableButtons() {
  for (const Troop& troop : troops)
    if (troop.button) setImageColor(troop.button.get(), gold < troop.troopCosts ? kGrey : kWhite);
}

void CharacterManager::fireBomb(const Vec3& point) {
  engine::World& w = object().world();
  if (bombExplosion) w.instantiate(*bombExplosion, point, engine::identityRotation());
  bombProgress = 0;
  cancelAiming();
  const float reach = BombRange * 0.5f;
  for (engine::Object* enemy : w.findAllWithTag("Enemy"))
    if (engine::distance(enemy->position(), point) <= reach)
      if (auto* unit = enemy->get<Character>()) unit->lives = 0;
}

void CharacterManager::cancelAiming() {
  isPlacingBomb = false;
  if (bombRange) bombRange->setShown(false);
}

void CharacterManager::CreateUnit(const engine::RaycastHit& hit) {
  if (!validTroop(selectedUnit)) return;
  const Troop& troop = troops[static_cast<size_t>(selectedUnit)];
  if (!troop.deployableTroops) return;
  engine::World& w = object().world();
  engine::Object* unit = w.instantiate(*troop.deployableTroops, hit.point, troop.deployableTroops->rotation());
  if (newUnitEffect) w.instantiate(*newUnitEffect, hit.point, engine::lookRotation(hit.normal));
  if (characterParent) unit->setParent(characterParent.get(), true);
  gold -= troop.troopCosts;
  for (Character* c : w.findAllComponents<Character>()) c->findCurrentTarget();
}

bool CharacterManager::IsPointerOverUIObject() const {
  const auto* events = engine::ui::EventSystem::current();
  return events && !events->raycastAll(engine::Input::mousePosition()).empty();
}

void CharacterManager::addCharacterButtons() {
  engine::World& w = object().world();
  const bool shop = w.findByName("Unit shop") != nullptr;
  engine::PreferenceStore& prefs = engine::PreferenceStore::current();
  for (size_t i = 0; i < troops.size(); ++i) {
    const int index = static_cast<int>(i);
    Troop& troop = troops[i];
    if (shop && index > 0 && prefs.getInt(keys::unit(index)) != 1) continue;
    if (!button) continue;
    engine::Object* list = (index < kFirstListSize ? characterList : characterList2).get();
    engine::Object* b = w.instantiate(*button, list, false);
    if (auto* outline = b->get<engine::ui::Outline>()) {
      outline->color = buttonHighlight;
      outline->setEnabled(index == 0 && highlightSelectedButton);
    }
    if (auto* image = b->get<engine::ui::Image>()) image->sprite = troop.buttonImage;
    b->setName(std::to_string(index));
    if (const Character* stats = templateCharacter(troop.deployableTroops.get()))
      detail::setTextUnder(b, "Price: " + std::to_string(troop.troopCosts) +
                                  "\n Damage: " + engine::formatPlain(stats->damage) +
                                  "\n Lives: " + engine::formatPlain(stats->lives));
    troop.button = b;
  }
}

void CharacterManager::selectUnit(int unit) {
  if (!validTroop(unit)) return;
  if (highlightSelectedButton) {
    for (const Troop& troop : troops)
      if (troop.button)
        if (auto* outline = troop.button->get<engine::ui::Outline>()) outline->setEnabled(false);
    if (engine::Object* chosen = troops[static_cast<size_t>(unit)].button.get())
      if (auto* outline = chosen->get<engine::ui::Outline>()) outline->setEnabled(true);
  }
  selectedUnit = unit;
  const Troop& troop = troops[static_cast<size_t>(unit)];
  if (!mobileDragInput || isPlacingBomb || gold < troop.troopCosts || !troop.button) return;
  engine::World& w = object().world();
  engine::Object* canvas = detail::findObjectWithComponent(w, "Settings");
  engine::Object* preview =
      w.instantiate(*troop.button, troop.button->position(), troop.button->rotation(), canvas, true);
  const auto* buttonRect = troop.button->get<engine::ui::RectLayout>();
  if (auto* rect = preview->get<engine::ui::RectLayout>())
    rect->setSize(originalPreviewSize && buttonRect
                      ? buttonRect->size()
                      : Vec2(static_cast<float>(dragPreviewSize), static_cast<float>(dragPreviewSize)));
  // The copy only shows the troop under the finger: it must not act as a button, nor count as
  // interface under the finger.
  for (engine::Component* c : preview->getAll<engine::Component>())
    if (c->type() && c->type()->name == "buttonStats") preview->removeComponent(c);
  if (auto* image = preview->get<engine::ui::Image>()) image->raycastTarget = false;
  dragPreview = preview;
  canDrag = true;
}

void CharacterManager::placeBomb() { isPlacingBomb = true; }

void CharacterManager::selectCharacters() {
  selectionMode = !selectionMode;
  engine::Object* touchLayer = object().world().findByName("Mobile");
  if (selectionMode) {
    setImageColor(selectButton.get(), kRed);
    engine::Platform::setCursor(cursorTexture1);
    if (touchLayer) {
      // Deploy mode and selection mode are never on together; the touch layer owns the switch.
      std::string error;
      if (MobileModes::deployMode && !engine::invokeOperation(*touchLayer, "Mobile", "toggleDeployMode", {}, error))
        engine::log::warning("selection mode: the touch layer could not leave deploy mode: " + error);
      MobileModes::camEnabled = false;
    }
  } else {
    setImageColor(selectButton.get(), kWhite);
    engine::Platform::setCursor(cursorTexture);
      deselectAll();
    if (target) target->setShown(false);
    if (touchLayer) MobileModes::camEnabled = true;
  }
}

void CharacterManager::deselectAll() {
  for (const engine::ObjectRef& k : knights) {
    if (!k) continue;
    if (auto* unit = k->get<Character>()) {
      unit->selected = false;
      if (unit->selectedObject) unit->selectedObject->setShown(false);
    }
  }
}

void CharacterManager::onGui() {
  if (!visible) return;
  const float screenHeight = static_cast<float>(engine::Screen::height());
  const float left = std::min(mouseDownPos.x, mouseLastPos.x);
  const float top = screenHeight - std::max(mouseDownPos.y, mouseLastPos.y);
  const float width = std::fabs(mouseDownPos.x - mouseLastPos.x);
  const float height = std::fabs(mouseDownPos.y - mouseLastPos.y);
  engine::ui::Gui::box(engine::ui::Rect{left, top, width, height}, rectangleStyle);
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  for (const engine::ObjectRef& k : knights) {
    if (!k) continue;
    const Vec3 s = cam->worldToScreenPoint(k->position());
    const float x = s.x;
    const float y = screenHeight - s.y;
    if (x < left || x > left + width || y < top || y > top + height) continue;
    if (auto* unit = k->get<Character>()) {
      unit->selected = true;
      if (unit->selectedObject) unit->selectedObject->setShown(true);
    }
  }
}

}  // namespace game
