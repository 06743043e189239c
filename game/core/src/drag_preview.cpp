/*
 * Builds the troop picture that follows a dragging finger and moves it with the pointer.
 */
#include "game/core/drag_preview.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "game/core/pointer_frame.h"

namespace game {

engine::Object* createDragPreview(engine::World& world, const engine::Object& button, engine::Object* canvas,
                                  engine::Vec2 size) {
  engine::Object* preview = world.instantiate(button, button.position(), button.rotation(), canvas, true);
  if (auto* rect = preview->get<engine::ui::RectLayout>()) rect->setSize(size);
  // Matched by registered name, so no button class is needed here; a component without a type is
  // left alone.
  for (engine::Component* c : preview->getAll<engine::Component>())
    if (c->type() && c->type()->name == "buttonStats") preview->removeComponent(c);
  // Otherwise the preview under the finger would itself count as interface, and followPointer
  // would hide it.
  if (auto* image = preview->get<engine::ui::Image>()) image->raycastTarget = false;
  return preview;
}

void followPointer(engine::Object& preview, const PointerFrame& pointer) {
  preview.setPosition(engine::Vec3(pointer.position.x, pointer.position.y, 0));
  // Only the image is switched off, so the preview keeps following and reappears over the field.
  if (auto* image = preview.get<engine::ui::Image>()) image->setEnabled(!(pointer.touching && pointer.firstTouchOverInterface));
}

}  // namespace game
