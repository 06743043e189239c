#pragma once
// On each deploy button: shows the troop's statistics (the child "Stats") while the pointer is
// over the button, and on a press chooses the troop whose index the button carries as its name.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_handler.h"
#include "game/campaign/character_manager.h"

namespace game {

class buttonStats : public engine::Component, public engine::ui::PointerHandler {
 public:
  bool selectUnitOnClick = true;
  engine::ObjectRef stats;             // the child "Stats", the pop-up
  engine::Ref<CharacterManager> manager;

  static void describe(engine::Fields<buttonStats>& f);
  void start() override;

  bool handlesPointer(engine::ui::PointerEventKind kind) const override {
    using K = engine::ui::PointerEventKind;
    return kind == K::Enter || kind == K::Exit || kind == K::Down || kind == K::Up;
  }
  void onPointerEnter(const engine::ui::PointerEvent&) override { showStats(true); }
  void onPointerExit(const engine::ui::PointerEvent&) override { showStats(false); }
  void onPointerUp(const engine::ui::PointerEvent&) override { showStats(false); }
  void onPointerDown(const engine::ui::PointerEvent&) override;

 private:
  void showStats(bool shown);
};

}  // namespace game
