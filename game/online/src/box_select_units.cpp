/*
 * Turns a drag with the primary button into a screen rectangle and marks the units inside it as
 * selected. Initialize() binds the interface elements and picks the tag of the units to select.
 * After that update() follows press and release, and while a drag lasts it calls selectInside()
 * each frame, which both draws the box and sets the units' flags. Selection therefore happens
 * during the drag, and the release only hides the box.
 */
#include "game/online/box_select_units.h"

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "game/core/screen_box.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/game_ui.h"
#include "game/online/mobile_multiplayer.h"
#include "game/online/unit.h"

namespace game {

namespace {
constexpr int kPrimary = 0;
const engine::Vec2 kCentre{0.5f, 0.5f};
}  // namespace

void BoxSelectUnits::describe(engine::Fields<BoxSelectUnits>& f) {
  f.field("box", &BoxSelectUnits::box)
      .field("canvas", &BoxSelectUnits::canvas)
      .field("startPos", &BoxSelectUnits::startPos)
      .field("boxTransform", &BoxSelectUnits::boxTransform)
      .field("isSelecting", &BoxSelectUnits::isSelecting)
      .field("targetTag", &BoxSelectUnits::targetTag);
}

void BoxSelectUnits::Initialize(const GameUI& gameUI, const CastleMultiplayer& castle) {
  box = gameUI.selectionBox ? gameUI.selectionBox->get<engine::ui::Image>() : nullptr;
  canvas = gameUI.selectionCanvas ? gameUI.selectionCanvas->get<engine::ui::Canvas>() : nullptr;
  boxTransform = gameUI.selectionBox ? gameUI.selectionBox->get<engine::ui::RectLayout>() : nullptr;
  if (engine::ui::RectLayout* layout = boxTransform.get()) {
    // With the pivot at the centre, the position set in selectInside() is the middle of the box.
    layout->pivot = kCentre;
    layout->anchorMin = kCentre;
    layout->anchorMax = kCentre;
  }
  if (box) box->object().setShown(false);
  // The side is read from the first part's tag, which the castle's created() has to have set
  // before; without a part the client's unit tag is used.
  const engine::Object* firstPart = castle.castleParts.empty() ? nullptr : castle.castleParts.front().castlePart.get();
  const bool mastersCastle = firstPart && firstPart->compareTag(castle.masterClientCastle);
  targetTag = mastersCastle ? castle.masterClientUnit : castle.clientUnit;
}

bool BoxSelectUnits::Moving() const {
  // The flag is class-wide and outlives a battle, so it counts only while the touch controls
  // exist.
  return object().world().findByName("Mobile multiplayer") && MobileMultiplayer::selectionModeMove;
}

void BoxSelectUnits::ChangeBoxState() {
  if (box) box->object().setShown(isSelecting);
}

void BoxSelectUnits::update() {
  if (engine::Input::getMouseButtonDown(kPrimary) && !Moving()) {
    const engine::Vec2 p = engine::Input::mousePosition();
    startPos = {p.x, p.y, 0};
    isSelecting = true;
    ChangeBoxState();
  }
  // Not an `else`: a tap shorter than a frame goes down and up in the same one, and would leave a
  // rectangle behind that follows the pointer. Also when the drag ends over the interface: what it
  // spanned stays selected.
  if (engine::Input::getMouseButtonUp(kPrimary) && !engine::Input::getMouseButton(kPrimary)) {
    isSelecting = false;
    ChangeBoxState();
  }
  // Comes after the release check, so a tap within one frame selects nothing.
  if (isSelecting) selectInside({startPos.x, startPos.y}, engine::Input::mousePosition());
}

void BoxSelectUnits::selectInside(engine::Vec2 from, engine::Vec2 to) {
  const ScreenBox rect = ScreenBox::spanning(from, to);
  if (box) {
    const engine::Vec2 centre = rect.center();
    box->object().setPosition({centre.x, centre.y, box->object().position().z});
    if (boxTransform) {
      // The rectangle is in screen pixels and the layout is scaled by the canvas: 300 pixels at
      // scale 1.5 become a size of 200.
      const float scale = canvas ? canvas->scaleFactor() : 1.0f;
      boxTransform->setSize(rect.size() / scale);
    }
  }
  const engine::Camera* camera = engine::Camera::main();
  // The box is drawn even without a camera or tag; only the selection needs both.
  if (!camera || targetTag.empty()) return;
  for (Unit* unit : object().world().findAllComponents<Unit>())
    if (unit->object().compareTag(targetTag) && showsInside(*camera, rect, unit->object().position())) unit->selected = true;
}

}  // namespace game
