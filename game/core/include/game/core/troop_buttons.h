#pragma once
// The deploy buttons of a battle controller: one copy of the button template per troop type,
// named with the type's number (the button's press handler reads it back), showing its picture,
// its price and statistics, outlined while its type is chosen and greyed while it is too dear.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/core/troop.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

struct TroopButtonLook {
  engine::Color outline;  // colour of the outline that marks the chosen type
  bool outlined = false;  // shown from the start
  std::string text;       // price and statistics
};

// Copies `templ` under `list` for troop type `index` and stores the copy in `troop.button`. The
// text goes to the button's first text and to its statistics pop-up, the child "Stats", when it
// has one.
// `keepWorld` keeps the template's own placement; otherwise the list lays the copy out.
engine::Object* createTroopButton(engine::World& world, const engine::Object& templ, engine::Object* list, bool keepWorld,
                                  int index, Troop& troop, const TroopButtonLook& look);

// "Price: 100\n Damage: 10\n Lives: 2.5": the price, then each statistic on a line of its own.
std::string troopButtonText(int price, std::string_view damage, std::string_view lifeLabel, std::string_view life);

// Outlines the button of troop type `chosen` only.
void outlineChosenTroop(const std::vector<Troop>& troops, int chosen);

// White while `gold` pays for a type, grey while it does not.
void tintTroopButtonsByPrice(const std::vector<Troop>& troops, double gold);

}  // namespace game
