/*
 * Runs the unit shop and pays out gems after a battle. start() needs a CharacterManager, whose
 * troop list initializeShop() turns into buttons; a press goes through changeSelection(), which
 * shows the troop's stats and price, and unlock() then pays for the selected one. Gems and
 * unlocked units live in the preference store, so labels and button states are drawn from there.
 * update() counts gems during the battle, awards them once when it ends and keeps the panel closed
 * after the start.
 */
#include "game/campaign/shop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"
#include "game/campaign/character.h"
#include "game/campaign/character_manager.h"
#include "game/campaign/manager.h"
#include "game/core/preference_keys.h"

namespace game {
namespace {

using engine::PreferenceStore;
using engine::ui::Text;

void setText(Text* text, const std::string& value) {
  if (text) text->text = value;
}

Text* textUnder(engine::Object* o) { return o ? o->getInChildren<Text>(true) : nullptr; }

void setShown(const engine::ObjectRef& o, bool shown) {
  if (engine::Object* obj = o.get()) obj->setShown(shown);
}

// Unit 0 needs no entry in the store, so there is a usable troop from the beginning.
bool unlockedInStore(int unit) { return unit == 0 || PreferenceStore::current().getInt(keys::unit(unit)) != 0; }

}  // namespace

void Shop::describe(engine::Fields<Shop>& f) {
  f.field("shopButton", &Shop::shopButton)
      .field("buttonPanel", &Shop::buttonPanel)
      .field("unlockButton", &Shop::unlockButton)
      .field("unitPrice", &Shop::unitPrice)
      .field("gemsLabel", &Shop::gemsLabel)
      .field("unitNameLabel", &Shop::unitNameLabel)
      .field("damageLabel", &Shop::damageLabel)
      .field("healthLabel", &Shop::healthLabel)
      .field("rangeLabel", &Shop::rangeLabel)
      .field("speedLabel", &Shop::speedLabel)
      .field("unlockedColor", &Shop::unlockedColor)
      .field("unlockableColor", &Shop::unlockableColor)
      .field("lockedColor", &Shop::lockedColor)
      .field("gemAmount", &Shop::gemAmount)
      .field("maxDefeatGems", &Shop::maxDefeatGems)
      .field("gemsVictory", &Shop::gemsVictory)
      .field("gemLabel", &Shop::gemLabel)
      .field("unitsButton", &Shop::unitsButton)
      .field("gemCounts", &Shop::gemCounts)
      .field("manager", &Shop::manager)
      .field("selected", &Shop::selected)
      .field("selectedButton", &Shop::selectedButton)
      .field("gems", &Shop::gems)
      .field("assignedGems", &Shop::assignedGems);
  f.op("unlock", &Shop::unlock).op("addGems", &Shop::addGems).op("updateGemsLabel", &Shop::updateGemsLabel);
  f.op("openPanel", &Shop::openPanel).op("closePanel", &Shop::closePanel).op("initializeShop", &Shop::initializeShop);
}

int Shop::priceOf(int unit) const {
  if (unit < 0 || unit >= static_cast<int>(gemCounts.size())) {
    // A scene error: a troop without a price cannot be bought.
    engine::log::error("Shop: no gem price for troop type " + std::to_string(unit));
    // A price of 0 would make initializeShop() unlock the troop for free; the largest int makes
    // changeSelection() show a player with 500 gems "Locked".
    return INT32_MAX;
  }
  return gemCounts[static_cast<size_t>(unit)];
}

void Shop::start() {
  manager = object().world().findComponent<CharacterManager>();
  // Without a troop list there is nothing to sell, so the shop removes its own object and the rest
  // of the setup is skipped.
  if (!manager) {
    object().world().destroy(&object());
    return;
  }
  initializeShop();
  updateGemsLabel();
  closePanel();
  setShown(gemLabel, false);
}

// Builds one button per troop from the template. The troop's index serves as unit number, price
// index and button name, so reordering troops also changes which stored unlock belongs to which.
void Shop::initializeShop() {
  engine::Object* templ = shopButton.get();
  engine::Object* panel = buttonPanel.get();
  if (!templ || !panel || !manager) return;
  engine::World& world = object().world();
  engine::Object* first = nullptr;
  const auto& troops = manager->troops;
  for (size_t i = 0; i < troops.size(); ++i) {
    const int unit = static_cast<int>(i);
    engine::Object* button = world.instantiate(*templ, panel, false);
    if (!first) first = button;
    auto* image = button->get<engine::ui::Image>();
    if (image) image->sprite = troops[i].buttonImage;
    // A free troop is written to the store as unlocked, so it stays unlocked even if its price is
    // raised later.
    if (priceOf(unit) <= 0) PreferenceStore::current().setInt(keys::unit(unit), 1);
    // Locked troops are dimmed to 0.7 grey; unlock() sets the image back to white.
    if (PreferenceStore::current().getInt(keys::unit(unit)) == 0 && unit != 0 && image) image->color = {0.7f, 0.7f, 0.7f, 1};
    button->setName(std::to_string(unit));
    if (auto* b = button->get<engine::ui::Button>()) {
      engine::ObjectRef self = button;
      // The handler reads the unit number back from the button's name, so renaming a button breaks
      // its selection. It keeps a reference object and checks it at the click, but it also uses
      // this shop directly, so the shop must still exist then.
      b->addClickHandler([this, self] {
        if (engine::Object* pressed = self.get()) changeSelection(keys::parseLevelNumber(pressed->name()), pressed);
      });
    }
  }
  // With no troops `first` is null, and changeSelection() returns because 0 is not below the size.
  changeSelection(0, first);
}

void Shop::changeSelection(int unit, engine::Object* button) {
  if (!manager || unit < 0 || unit >= static_cast<int>(manager->troops.size())) return;
  selected = unit;
  selectedButton = button;
  // Clearing the outlines first leaves just the pressed button marked.
  for (engine::ui::Outline* outline : object().getAllInChildren<engine::ui::Outline>()) outline->setEnabled(false);
  if (button)
    if (auto* outline = button->get<engine::ui::Outline>()) outline->setEnabled(true);

  engine::Object* templ = manager->troops[static_cast<size_t>(unit)].deployableTroops.get();
  if (templ) {
    const Character* stats = templ->get<Character>();
    // The stats may sit on the template itself or on its first child, as with a troop made of
    // several figures under one parent.
    if (!stats && !templ->children().empty()) stats = templ->children().front()->get<Character>();
    const engine::NavAgent* agent = templ->getInChildren<engine::NavAgent>(true);
    setText(unitNameLabel.get(), templ->name());
    if (stats) {
      setText(damageLabel.get(), engine::formatPlain(stats->damage));
      setText(healthLabel.get(), engine::formatPlain(stats->lives));
      setText(rangeLabel.get(), engine::formatPlain(stats->minAttackDistance));
    }
    if (agent) setText(speedLabel.get(), engine::formatPlain(agent->speed));
  }

  if (unlockedInStore(unit)) {
    showUnlockState(false, unlockedColor, "Unlocked");
    setShown(unitPrice, false);
    return;
  }
  const int price = priceOf(unit);
  // Having exactly the price is enough: at 100, 99 gems show "Locked" and 100 show "Unlock unit".
  if (PreferenceStore::current().getInt(keys::gems) < price) showUnlockState(false, lockedColor, "Locked");
  else showUnlockState(true, unlockableColor, "Unlock unit");
  setShown(unitPrice, true);
  setText(textUnder(unitPrice.get()), std::to_string(price));
}

void Shop::showUnlockState(bool clickable, const engine::Color& color, const char* text) {
  engine::Object* b = unlockButton.get();
  if (!b) return;
  if (auto* button = b->get<engine::ui::Button>()) button->interactable = clickable;
  if (auto* image = b->get<engine::ui::Image>()) image->color = color;
  setText(textUnder(b), text);
}

void Shop::unlock() {
  // Unit 0 and units already unlocked stop here, so a repeated call cannot charge twice.
  if (!manager || selected <= 0 || unlockedInStore(selected)) return;
  const int price = priceOf(selected);
  PreferenceStore& store = PreferenceStore::current();
  // The button is only clickable when the gems cover the price; a bound call must not go below it.
  if (store.getInt(keys::gems) < price) return;
  // The price is taken from the stored total, so 500 gems and a price of 120 leave 380. The label
  // reads the store, so it is refreshed after this write.
  store.setInt(keys::gems, store.getInt(keys::gems) - price);
  updateGemsLabel();
  store.setInt(keys::unit(selected), 1);
  setShown(unitPrice, false);
  showUnlockState(false, unlockedColor, "Unlocked");
  if (engine::Object* b = selectedButton.get())
    if (auto* image = b->get<engine::ui::Image>()) image->color = {1, 1, 1, 1};
}

// Adds an award to the stored total and shows the award itself, not the total, in the gem label.
void Shop::addGems(int gemCount) {
  setShown(gemLabel, true);
  setText(textUnder(gemLabel.get()), std::to_string(gemCount));
  PreferenceStore& store = PreferenceStore::current();
  // The store holds 32 bits: a sum past that is kept at the limit rather than wrapped negative.
  const std::int64_t sum = std::int64_t{store.getInt(keys::gems)} + gemCount;
  // The sum is made in 64 bits so that it can pass the limit before clamping: 2147483647 plus 10
  // is kept as 2147483647.
  const std::int64_t kept = std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX);
  if (kept != sum)
    engine::log::warning("shop: " + std::to_string(sum) + " gems do not fit; keeping " + std::to_string(kept));
  store.setInt(keys::gems, static_cast<std::int32_t>(kept));
  // The battle's running count starts over after a payment.
  gems = 0;
}

void Shop::updateGemsLabel() { setText(gemsLabel.get(), std::to_string(engine::PreferenceStore::current().getInt(keys::gems))); }

bool Shop::battleStarted() const {
  // The battle's Manager is expected on the same object as the CharacterManager; without it the
  // battle counts as not started.
  const Manager* battle = manager ? manager->object().get<Manager>() : nullptr;
  return battle && battle->battleStarted();
}

// The shop opens only before the battle starts.
void Shop::openPanel() {
  if (battleStarted()) return;
  if (engine::Object* panel = object().findChild("shop panel")) panel->setShown(true);
}

void Shop::closePanel() {
  if (engine::Object* panel = object().findChild("shop panel")) panel->setShown(false);
}

void Shop::update() {
  // Counts nothing while time is stopped. At a gemAmount of 0.5, 60 seconds of battle collect 30
  // gems.
  if (engine::Time::timeScale() > 0) gems += engine::Time::deltaTime() * gemAmount;
  // The outcome flags stay set after the battle, so this guard keeps the award from being paid
  // again each frame.
  if (!assignedGems) {
    if (Manager::victory) {
      addGems(gemsVictory);
      assignedGems = true;
    } else if (Manager::gameOver) {
      // A defeat pays whole collected gems up to the cap: with a cap of 40, 12.9 gives 12 and 45.8
      // gives 40. A victory pays a fixed amount instead.
      addGems(std::min(static_cast<int>(gems), maxDefeatGems));
      assignedGems = true;
    }
  }
  const bool started = battleStarted();
  engine::Object* startPanel = Manager::StartMenu.get();
  engine::Object* units = unitsButton.get();
  // The units button belongs to the start panel's time, so it goes when that panel is hidden or
  // missing, or once the battle begins.
  if ((started || !startPanel || !startPanel->shownSelf()) && units && units->shownSelf()) units->setShown(false);
  if (!started) return;
  // openPanel() refuses after the start, but a panel opened before it is still up, so it is closed
  // here.
  if (engine::Object* panel = object().findChild("shop panel"); panel && panel->shownSelf()) panel->setShown(false);
}

}  // namespace game
