#pragma once
// The selection rectangle of the online battle, on each castle object: switched on exactly while
// its castle is in selection mode, a drag on the screen selects the player's own units that the
// main camera shows inside the rectangle. It only adds to the selection; clearing is the castle's.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine::ui {
class Canvas;
class Image;
class RectLayout;
}  // namespace engine::ui

namespace game {

class CastleMultiplayer;
class GameUI;

class BoxSelectUnits : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> box;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Vec3 startPos{0, 0, 0};  // where the drag began [screen pixels from the bottom left]
  engine::Ref<engine::ui::RectLayout> boxTransform;
  bool isSelecting = false;
  std::string targetTag;           // the tag of the player's own units

  // At the match start, by the castle that carries it.
  void Initialize(const GameUI& gameUI, const CastleMultiplayer& castle);
  void update() override;
  // The touch controls are in use and in move mode: a touch orders, it does not select.
  bool Moving() const;
  void ChangeBoxState();

  static void describe(engine::Fields<BoxSelectUnits>& f);

 private:
  void selectInside(engine::Vec2 from, engine::Vec2 to);
};

}  // namespace game
