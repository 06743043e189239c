/*
 * Creates troop buttons from a template and keeps their outline and tint in step with the chosen
 * troop and the gold. createTroopButton stores each new button in its Troop, and the later updates
 * reach the widgets through that reference. Troops without a button, and buttons lacking a widget,
 * are passed over.
 */
#include "game/core/troop_buttons.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"

namespace game {
namespace {

const engine::Color kGrey{0.7f, 0.7f, 0.7f, 1};
const engine::Color kWhite{1, 1, 1, 1};

void setOutlined(const engine::ObjectRef& button, bool on) {
  if (!button) return;
  if (auto* outline = button->get<engine::ui::Outline>()) outline->setEnabled(on);
}

}  // namespace

engine::Object* createTroopButton(engine::World& world, const engine::Object& templ, engine::Object* list, bool keepWorld,
                                  int index, Troop& troop, const TroopButtonLook& look) {
  engine::Object* b = world.instantiate(templ, list, keepWorld);
  if (auto* outline = b->get<engine::ui::Outline>()) {
    outline->color = look.outline;
    outline->setEnabled(look.outlined);
  }
  if (auto* image = b->get<engine::ui::Image>()) image->sprite = troop.buttonImage;
  b->setName(std::to_string(index));
  // Empty text leaves the template's own wording in place; otherwise the label and the text under
  // "Stats" both receive it.
  if (!look.text.empty()) {
    if (auto* label = b->getInChildren<engine::ui::Text>(true)) label->text = look.text;
    if (engine::Object* stats = b->findChild("Stats"))
      if (auto* popUp = stats->getInChildren<engine::ui::Text>(true)) popUp->text = look.text;
  }
  troop.button = b;
  return b;
}

std::string troopButtonText(int price, std::string_view damage, std::string_view lifeLabel, std::string_view life) {
  std::string text = "Price: " + std::to_string(price);
  text.append("\n Damage: ").append(damage);
  text.append("\n ").append(lifeLabel).append(": ").append(life);
  return text;
}

// Clears the outlines before setting one, so a previous choice does not stay lit. An index outside
// the list, such as -1, leaves no troop outlined.
void outlineChosenTroop(const std::vector<Troop>& troops, int chosen) {
  for (const Troop& troop : troops) setOutlined(troop.button, false);
  if (chosen >= 0 && static_cast<size_t>(chosen) < troops.size()) setOutlined(troops[static_cast<size_t>(chosen)].button, true);
}

void tintTroopButtonsByPrice(const std::vector<Troop>& troops, double gold) {
  // Gold equal to the cost is enough: for a cost of 50, 50 gold gives white and 49 gives grey.
  for (const Troop& troop : troops)
    if (troop.button)
      if (auto* image = troop.button->get<engine::ui::Image>()) image->color = gold < troop.troopCosts ? kGrey : kWhite;
}


}  // namespace game
