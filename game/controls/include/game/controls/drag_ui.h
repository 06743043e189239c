#pragma once
// Lets the player drag an interface panel: each drag over this object moves the chosen rectangle
// (this one, its parent, its first child or the root) by the pointer's movement.
#include <array>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/named_enum.h"
#include "engine/ui/pointer_handler.h"

namespace game {

enum class DragObject : uint8_t { thisObject, parentObject, childObject, rootObject };
inline constexpr std::array<std::string_view, 4> kDragObjectNames{"thisObject", "parentObject", "childObject",
                                                                 "rootObject"};

}  // namespace game

namespace engine {
template <>
struct Codec<game::DragObject> : ui::NamedEnumCodec<game::DragObject, game::kDragObjectNames> {};
}  // namespace engine

namespace game {

class dragUI : public engine::Component, public engine::ui::PointerHandler {
 public:
  DragObject dragObject = DragObject::thisObject;
  engine::ObjectRef dragTransform;  // the rectangle that moves; picked at start

  static void describe(engine::Fields<dragUI>& f);
  void start() override;

  bool handlesPointer(engine::ui::PointerEventKind kind) const override {
    return kind == engine::ui::PointerEventKind::Drag;
  }
  void onPointerDrag(const engine::ui::PointerEvent& e) override;
};

}  // namespace game
