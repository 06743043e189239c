#include "game/controls/drag_ui.h"

#include "engine/core/object.h"

namespace game {

void dragUI::describe(engine::Fields<dragUI>& f) {
  f.field("dragObject", &dragUI::dragObject).field("dragTransform", &dragUI::dragTransform);
}

// An object without the chosen relative (no parent, no child) has nothing to drag.
void dragUI::start() {
  engine::Object& o = object();
  switch (dragObject) {
    case DragObject::thisObject: dragTransform = &o; break;
    case DragObject::parentObject: dragTransform = o.parent(); break;
    case DragObject::childObject: dragTransform = o.children().empty() ? nullptr : o.children().front(); break;
    case DragObject::rootObject: dragTransform = o.root(); break;
  }
}

// On a screen canvas the world position is the pivot in pixels, so the pointer's movement adds
// to it directly.
void dragUI::onPointerDrag(const engine::ui::PointerEvent& e) {
  engine::Object* target = dragTransform.get();
  if (!target) return;
  const engine::Vec3 p = target->position();
  target->setPosition({p.x + e.delta.x, p.y + e.delta.y, 0});
}

}  // namespace game
