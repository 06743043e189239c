/*
 * Runs the player's side of a battle: gold, the bomb, buying and placing troops, and selecting
 * units with a rectangle. Each frame update charges the bomb, turns pointer and keys into an
 * Intents value and then carries that out, so reading input and spending gold stay apart. The
 * operations selectUnit and placeBomb prepare state that a later readIntents acts on. created
 * looks up the scene objects by name, and start then hides or resets them. gold and target are
 * class-wide, so a Character can pay in gold and move the marker.
 */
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
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "game/campaign/character.h"
#include "game/campaign/mobile_modes.h"
#include "game/core/bomb_blast.h"
#include "game/core/drag_preview.h"
#include "game/core/pointer_frame.h"
#include "game/core/preference_keys.h"
#include "game/core/troop_buttons.h"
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
constexpr int kFirstListSize = 11;  // troop types 0..10 go in the first list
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
  // Dragging needs the touch layer, so the option is switched off without an object named Mobile;
  // with dragging on, the outline of the chosen button is given up.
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
  // Pays 100 at 1, 6 and 11 seconds and so on, so 300 have been added after 11 seconds.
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

// Does nothing while the warning is already showing, so that repeated presses neither stack
// routines nor cut the 2 seconds short.
engine::Routine CharacterManager::GoldWarning() {
  if (!goldWarning || goldWarning->shownSelf()) co_return;
  goldWarning->setShown(true);
  co_await engine::WaitSeconds{kGoldWarningShownFor};
  if (goldWarning) goldWarning->setShown(false);
}

// An invalid choice costs 0, so it raises no warning while gold is not negative; placing has to
// test validTroop as well.
int CharacterManager::chosenCost() const {
  return validTroop(selectedUnit) ? troops[static_cast<size_t>(selectedUnit)].troopCosts : 0;
}

bool CharacterManager::validTroop(int unit) const { return unit >= 0 && static_cast<size_t>(unit) < troops.size(); }

// The gold text is set before the intents are carried out, so it shows a purchase one frame later.
void CharacterManager::update() {
  chargeBomb();
  detail::setTextUnder(goldText.get(), "Your Gold: " + std::to_string(gold));
  carryOut(readIntents(PointerFrame::read()));
}

// Input to intent. Moves only the controls' own state (aiming, the rectangle, the drag preview);
// gold is read, never spent, here.
CharacterManager::Intents CharacterManager::readIntents(const PointerFrame& pointer) {
  engine::World& w = object().world();
  Intents intents;
  const bool touchLayer = w.findByName("Mobile") != nullptr;

  if (pointer.pressed) {
    // Any press off the interface asks for the price check, whatever it hits, and carryOut
    // compares the gold.
    intents.warnIfShort = !pointer.overInterface;
    if (pointer.hasHit) {
      const bool onGround = pointer.hitTagged("Battle ground");
      // isPlacingBomb is read here before cancelAiming can clear it below, so the press that drops
      // a bomb does not also place a troop.
      if (onGround && !selectionMode && !isPlacingBomb && !pointer.overInterface && gold >= chosenCost() &&
          validTroop(selectedUnit) && (!touchLayer || MobileModes::deployMode) && !pointer.overAnyElement())
        intents.placeAt = pointer.hit;
      // A bomb may land on anything the pointer hits, not only the battle ground. A press on the
      // interface with battle ground behind it ends aiming without a bomb and leaves the charge as
      // it was.
      if (isPlacingBomb && !pointer.overInterface) {
        intents.bombAt = pointer.hit.point;
        cancelAiming();
      } else if (onGround && isPlacingBomb && pointer.overInterface) {
        cancelAiming();
      }
    }
  }

  if (pointer.hasHit && isPlacingBomb && !pointer.overInterface && bombRange)
    aimBombLight(*bombRange, pointer.hit.point, BombRange);

  if (pointer.pressed && selectionMode && !isPlacingBomb && (!touchLayer || !MobileModes::selectionModeMove)) {
    mouseDownPos = pointer.position;
    visible = true;
    isDown = true;
  }
  // On release visible is cleared before the rectangle is read at the end, so units are selected
  // while the button is held and not in the release frame.
  if (isDown) {
    mouseLastPos = pointer.position;
    if (pointer.released) {
      visible = false;
      isDown = false;
    }
  }

  intents.deselect = !deselectKey.empty() && engine::Input::getKeyDown(deselectKey);
  intents.toggleSelection = engine::Input::getKeyDown("space");

  // The drag ends on release whether or not the troop may be dropped: the preview goes in either
  // case, and only a touch that hits something and is off the interface yields a drop.
  if (pointer.released && mobileDragInput && canDrag) {
    canDrag = false;
    if (dragPreview) w.destroy(dragPreview.get());
    if (pointer.hasHit && pointer.touching && !pointer.firstTouchOverInterface) intents.dropPreviewAt = pointer.hit;
  }
  if (pointer.held && canDrag && dragPreview) followPointer(*dragPreview, pointer);

  if (visible) intents.selectInside = ScreenBox::spanning(mouseDownPos, mouseLastPos);
  return intents;
}

// Intent to effect, in the order the player's actions of one frame take effect.
void CharacterManager::carryOut(const Intents& intents) {
  // Must come before CreateUnit, which spends gold: with 100 gold and a cost of 60, buying leaves
  // 40, and a later check would warn about a purchase that succeeded.
  if (intents.warnIfShort && gold < chosenCost()) startRoutine(GoldWarning());
  if (intents.placeAt) CreateUnit(*intents.placeAt);
  if (intents.bombAt) blast(*intents.bombAt);

  // Rebuilt each frame after placing, so the calls below work on the objects that bear the tag
  // now.
  knights.clear();
  object().world().forEachWithTag("Knight", [&](engine::Object* k) { knights.emplace_back(k); });
  // Deselecting runs before the rectangle, so units inside a rectangle still being drawn are
  // selected again in the same frame.
  if (intents.deselect) deselectAll();
  if (intents.toggleSelection) selectCharacters();

  tintTroopButtonsByPrice(troops, gold);
  if (intents.dropPreviewAt) CreateUnit(*intents.dropPreviewAt);
  if (intents.selectInside) selectInside(*intents.selectInside);
}

void CharacterManager::chargeBomb() {
  auto* bar = bombLoadingBar ? bombLoadingBar->get<engine::ui::Image>() : nullptr;
  auto* fire = bombButton ? bombButton->get<engine::ui::Button>() : nullptr;
  // The speed is a share of the full charge per second: 0.1 takes 10 seconds. A value past 1, say
  // 1.02, is cut back to 1 in the next call, which is also when the button becomes usable.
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

void CharacterManager::blast(const Vec3& point) {
  engine::World& w = object().world();
  if (bombExplosion) w.instantiate(*bombExplosion, point, engine::identityRotation());
  bombProgress = 0;
  // Only sets lives to 0; each unit then dies in its own update, which pays its gold and counts
  // the kill as for a death in combat.
  for (engine::Object* enemy : reachedByBlast(w, "Enemy", point, BombRange))
    if (auto* unit = enemy->get<Character>()) unit->lives = 0;
}

void CharacterManager::cancelAiming() {
  isPlacingBomb = false;
  if (bombRange) bombRange->setShown(false);
}

// Does not compare gold itself: readIntents does so for a press, and selectUnit when a drag
// begins. An invalid choice or a missing template returns before anything is created or paid.
void CharacterManager::CreateUnit(const engine::RaycastHit& hit) {
  if (!validTroop(selectedUnit)) return;
  const Troop& troop = troops[static_cast<size_t>(selectedUnit)];
  if (!troop.deployableTroops) return;
  engine::World& w = object().world();
  engine::Object* unit = w.instantiate(*troop.deployableTroops, hit.point, troop.deployableTroops->rotation());
  if (newUnitEffect) w.instantiate(*newUnitEffect, hit.point, engine::lookRotation(hit.normal));
  if (characterParent) unit->setParent(characterParent.get(), true);
  gold -= troop.troopCosts;
  // Comes last, so that the units choose with the new one already in the world.
  Character::retargetAll(w);
}

bool CharacterManager::IsPointerOverUIObject() const { return anyInterfaceElementAt(engine::Input::mousePosition()); }

void CharacterManager::addCharacterButtons() {
  engine::World& w = object().world();
  const bool shop = w.findByName("Unit shop") != nullptr;
  engine::PreferenceStore& prefs = engine::PreferenceStore::current();
  for (size_t i = 0; i < troops.size(); ++i) {
    const int index = static_cast<int>(i);
    Troop& troop = troops[i];
    // With a shop in the scene only troop 0 is free; the others need a stored value of 1. Skipping
    // a troop does not renumber the rest, so the index given to a button still fits troops.
    if (shop && index > 0 && prefs.getInt(keys::unit(index)) != 1) continue;
    if (!button) continue;
    TroopButtonLook look{.outline = buttonHighlight, .outlined = index == 0 && highlightSelectedButton};
    if (const Character* stats = templateCharacter(troop.deployableTroops.get()))
      look.text = troopButtonText(troop.troopCosts, engine::formatPlain(stats->damage), "Lives",
                                  engine::formatPlain(stats->lives));
    engine::Object* list = (index < kFirstListSize ? characterList : characterList2).get();
    createTroopButton(w, *button, list, false, index, troop, look);
  }
}

// The choice is stored before the tests for dragging, so a tap selects a troop even when it costs
// too much to start a drag.
void CharacterManager::selectUnit(int unit) {
  if (!validTroop(unit)) return;
  if (highlightSelectedButton) outlineChosenTroop(troops, unit);
  selectedUnit = unit;
  const Troop& troop = troops[static_cast<size_t>(unit)];
  if (!mobileDragInput || isPlacingBomb || gold < troop.troopCosts || !troop.button) return;
  engine::World& w = object().world();
  const auto* buttonRect = troop.button->get<engine::ui::RectLayout>();
  // Takes the button's own size only if that is wanted and the button has a RectLayout; otherwise
  // the preview is a square with sides of dragPreviewSize.
  const Vec2 size = originalPreviewSize && buttonRect
                        ? buttonRect->size()
                        : Vec2(static_cast<float>(dragPreviewSize), static_cast<float>(dragPreviewSize));
  dragPreview = createDragPreview(w, *troop.button, detail::findObjectWithComponent(w, "Settings"), size);
  canDrag = true;
}

// readIntents does the rest: it moves the range light with the pointer and turns the next press
// into a blast or an end of aiming.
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
      // The operation is a toggle, so it is called only while deploy mode is on; otherwise it
      // would switch that mode on. A failure is logged, and selection mode stays on all the same.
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

// Works on the knights list of the last carryOut. An order already given survives, because
// goingToClickedPos is left alone.
void CharacterManager::deselectAll() {
  for (const engine::ObjectRef& k : knights) {
    if (!k) continue;
    if (auto* unit = k->get<Character>()) {
      unit->selected = false;
      if (unit->selectedObject) unit->selectedObject->setShown(false);
    }
  }
}

// Only adds: a unit that a shrinking rectangle leaves behind stays selected. It runs in each frame
// that shows the rectangle, and a unit is tested by its position, not its outline.
void CharacterManager::selectInside(const ScreenBox& box) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  for (const engine::ObjectRef& k : knights) {
    if (!k || !showsInside(*cam, box, k->position())) continue;
    if (auto* unit = k->get<Character>()) {
      unit->selected = true;
      if (unit->selectedObject) unit->selectedObject->setShown(true);
    }
  }
}

void CharacterManager::onGui() {
  if (!visible) return;
  const auto screenHeight = static_cast<float>(engine::Screen::height());
  // The corners are turned into top-left coordinates with the screen height for drawing, while
  // selectInside uses the unconverted box.
  engine::ui::Gui::box(ScreenBox::spanning(mouseDownPos, mouseLastPos).fromTopLeft(screenHeight), rectangleStyle);
}

}  // namespace game
