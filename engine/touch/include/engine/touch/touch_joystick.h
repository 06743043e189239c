#pragma once
// An on-screen stick on a screen canvas. Pressing or dragging inside its rectangle deflects the
// handle towards the finger, at most to the rim; each press and drag publishes the deflection of
// both axes, shaped by the response curve, as virtual input axes (engine::Input::getAxis). Letting
// go centres the handle and publishes 0 on both axes.
//
// Code may correct the output before it is published (addOutputFilter), e.g. to turn it with a
// rotated camera. The stick draws its base in the graphic's colour and the handle on top.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/touch/response_curve.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace engine {

class TouchJoystick : public ui::Graphic, public ui::PointerHandler {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  ResponseCurve responseCurve;      // deflection 0..1 to output 0..1, per axis
  std::string sprite = "circle";    // the base
  std::string handleSprite = "circle";
  Color handleColor{1, 1, 1, 0.85f};
  float handleSize = 0.4f;          // the handle's diameter as a share of the base's [0, 1]

  static void describe(Fields<TouchJoystick>& f);
  void removed() override;

  // Where the handle stands: each axis in [-1, 1], the pair never longer than 1.
  Vec2 deflection() const { return deflection_; }
  // The values published last, after the curve and the filters.
  Vec2 output() const { return output_; }
  // Runs after the curve on every press and drag, in the order added; may change the output.
  void addOutputFilter(std::function<void(Vec2&)> filter);

  bool handlesPointer(ui::PointerEventKind kind) const override {
    return kind == ui::PointerEventKind::Down || kind == ui::PointerEventKind::Drag ||
           kind == ui::PointerEventKind::Up;
  }
  void onPointerDown(const ui::PointerEvent& e) override { follow(e.position); }
  void onPointerDrag(const ui::PointerEvent& e) override { follow(e.position); }
  void onPointerUp(const ui::PointerEvent&) override { centre(); }

  void draw(ui::UiDrawList& list, const ui::GraphicDraw& d) const override;

 private:
  void follow(Vec2 pointer);
  void centre();
  void publish(Vec2 values);

  Vec2 deflection_{0, 0};
  Vec2 output_{0, 0};
  std::vector<std::function<void(Vec2&)>> filters_;
};

}  // namespace engine
