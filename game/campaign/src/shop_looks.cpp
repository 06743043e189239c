/*
 * Polls instead of waiting for events: each lateUpdate() works out from the preference store which
 * numbered buttons show their "Lock" child, then matches notEnoughGems to the label's text. show()
 * accepts null and writes only on a change.
 */
#include "game/campaign/shop_looks.h"

#include <charconv>
#include <string>

#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"

namespace game {
namespace {

void show(engine::Object* o, bool shown) {
  if (o && o->shownSelf() != shown) o->setShown(shown);
}

}  // namespace

void ShopLooks::describe(engine::Fields<ShopLooks>& f) {
  f.field("buttons", &ShopLooks::buttons).field("unlockLabel", &ShopLooks::unlockLabel).field("notEnoughGems", &ShopLooks::notEnoughGems);
}

void ShopLooks::lateUpdate() {
  if (const engine::Object* panel = buttons.get()) {
    const engine::PreferenceStore& prefs = engine::PreferenceStore::current();
    for (engine::Object* button : panel->children()) {
      const std::string& name = button->name();
      int index = 0;
      const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
      // The whole name must be a number: "3" passes, while "3a" and an empty name are skipped.
      if (error != std::errc{} || end != name.data() + name.size()) continue;
      // Button "0" never shows its lock; button "3" shows it until "unit3" holds 1.
      show(button->findChild("Lock"), index != 0 && prefs.getInt("unit" + name) != 1);
    }
  }
  const engine::Object* label = unlockLabel.get();
  const auto* text = label ? label->getInChildren<engine::ui::Text>(true) : nullptr;
  show(notEnoughGems.get(), text && text->text == "Locked");
}

}  // namespace game
