#pragma once
// The unit shop: gems earned in battles unlock troop types for good. Opened from the start panel;
// pays the battle's gems at its end.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine::ui {
class Text;
}

namespace game {

class CharacterManager;

class Shop : public engine::Component {
 public:
  engine::ObjectRef shopButton;   // template of one troop-type button
  engine::ObjectRef buttonPanel;  // the list the buttons are laid out in
  engine::ObjectRef unlockButton; // an image, a button and a text under it
  engine::ObjectRef unitPrice;    // a text under it shows the price
  engine::Ref<engine::ui::Text> gemsLabel;
  engine::Ref<engine::ui::Text> unitNameLabel, damageLabel, healthLabel, rangeLabel, speedLabel;
  engine::Color unlockedColor, unlockableColor, lockedColor;
  float gemAmount = 0;            // gems per second of battle toward a defeat's payment
  int maxDefeatGems = 0;
  int gemsVictory = 0;
  engine::ObjectRef gemLabel;     // a text under it shows the gems just earned
  engine::ObjectRef unitsButton;  // opens the shop; only while the start panel shows
  std::vector<int> gemCounts;     // price of each troop type, by troop index
  engine::Ref<CharacterManager> manager;
  int selected = 0;
  engine::ObjectRef selectedButton;
  float gems = 0;
  bool assignedGems = false;

  static void describe(engine::Fields<Shop>& f);

  void start() override;
  void update() override;

  void initializeShop();
  void changeSelection(int unit, engine::Object* button);
  void unlock();
  void addGems(int gemCount);
  void updateGemsLabel();
  void openPanel();
  void closePanel();

 private:
  int priceOf(int unit) const;
  bool battleStarted() const;
  void showUnlockState(bool clickable, const engine::Color& color, const char* text);
};

}  // namespace game
