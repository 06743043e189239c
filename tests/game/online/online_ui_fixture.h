/*
 * Builds a ready-to-use battle interface in a given world and reads back what the game wrote to
 * it. makeGameUI creates a canvas object with a GameUI, hangs the elements below it, fills in the
 * references and then runs created(), so that step has to stay last. The small text and image
 * makers supply its parts and serve tests that need a single element. The readers take object
 * references and give a marker value for an empty one, so a missing element shows up as a failed
 * comparison. The world owns what is made here; callers hold plain pointers that are valid only
 * until the scene is cleared.
 */
#pragma once
// The online battle's interface for tests: a GameUI with every element the castles write, built
// in one device's world.
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/text.h"
#include "game/online/game_ui.h"

namespace online_test {

inline engine::Object* textObject(engine::World& w, const std::string& name, engine::Object* parent = nullptr) {
  engine::Object* o = w.create(name, parent);
  o->add<engine::ui::Text>();
  return o;
}

inline engine::Object* imageObject(engine::World& w, const std::string& name, engine::Object* parent = nullptr) {
  engine::Object* o = w.create(name, parent);
  o->add<engine::ui::Image>();
  return o;
}

inline std::string textOf(const engine::ObjectRef& o) {
  const auto* t = o ? o->getInChildren<engine::ui::Text>(true) : nullptr;
  return t ? t->text : "<none>";
}

// -1 stands for an empty reference. A reference that is set must point to an object with an Image,
// as that is not checked.
inline float fillOf(const engine::ObjectRef& o) { return o ? o->get<engine::ui::Image>()->fillAmount() : -1; }

inline game::GameUI* makeGameUI(engine::World& w) {
  engine::Object* root = w.create("Canvas");
  auto* ui = root->add<game::GameUI>();
  ui->leftCastleStrengthText = textObject(w, "Left text", root);
  ui->rightCastleStrengthText = textObject(w, "Right text", root);
  ui->leftCastleStrengthBar = imageObject(w, "Left bar", root);
  ui->rightCastleStrengthBar = imageObject(w, "Right bar", root);
  ui->battleResultPanel = imageObject(w, "Result", root);
  // The title, duration and kill counts are children of the result panel, so they appear and
  // disappear with it.
  ui->battleResultTitle = textObject(w, "Title", ui->battleResultPanel.get());
  ui->battleResultDuration = textObject(w, "Duration", ui->battleResultPanel.get());
  ui->battleResultKilledEnemies = textObject(w, "Killed enemies", ui->battleResultPanel.get());
  ui->battleResultKilledAllies = textObject(w, "Killed allies", ui->battleResultPanel.get());
  ui->gamePanel = w.create("Game panel", root);
  ui->goldWarning = textObject(w, "Gold warning", root);
  // The position in the list is the side number that tests use to tell which warning is showing,
  // so the order counts.
  ui->wrongSideWarnings = {textObject(w, "Wrong side 0", root), textObject(w, "Wrong side 1", root)};
  ui->characterList = w.create("Characters", root);
  ui->killList = w.create("Kills", root);
  // Kill labels and troop buttons are made as template roots, not below the canvas: they are
  // patterns for copies, not elements of the interface themselves.
  engine::Object* label = w.makeTemplateRoot("Kill label");
  label->add<engine::ui::Text>();
  ui->killLabel = label;
  engine::Object* button = w.makeTemplateRoot("Troop button");
  button->add<engine::ui::Image>();
  button->add<engine::ui::Outline>();
  button->add<engine::ui::Button>();
  // The label's text sits on a child, as the button object itself carries the image, outline and
  // button parts.
  w.create("Label", button)->add<engine::ui::Text>();
  ui->button = button;
  ui->goldBar = imageObject(w, "Gold bar", root);
  ui->goldText = textObject(w, "Gold text", root);
  ui->created();  // hides what starts hidden, now that the references are set
  return ui;
}

}  // namespace online_test
