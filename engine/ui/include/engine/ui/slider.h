#pragma once
// A value between a minimum and a maximum, set by code or by pressing and dragging along the
// slider's rectangle. Every change of the value, also one made by code or by a new bound that
// clamps it, runs the onValueChanged bindings (with their own arguments only: bound operations
// read the slider) and then the handlers added in code (with the value). Bounds may be set in any
// order; the value is clamped to them as they come.
#include <functional>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class Slider : public Component, public PointerHandler {
 public:
  bool interactable = true;
  bool wholeNumbers = false;  // values round to whole numbers
  bool vertical = false;      // bottom to top instead of left to right
  ObjectRef fillRect;         // stretched from the start to the value (its RectLayout anchors)
  ObjectRef handleRect;       // placed at the value
  std::vector<Binding> onValueChanged;

  static void describe(Fields<Slider>& f);
  void created() override;

  float value() const { return value_; }
  void setValue(float value);
  float minValue() const { return min_; }
  void setMinValue(float min);
  float maxValue() const { return max_; }
  void setMaxValue(float max);
  // The value's place between the bounds, 0..1 (0 when they meet).
  float normalizedValue() const;
  void addChangeHandler(std::function<void(float)> handler);
  bool usable() const;

  bool handlesPointer(PointerEventKind kind) const override {
    return kind == PointerEventKind::Down || kind == PointerEventKind::Drag;
  }
  void onPointerDown(const PointerEvent& e) override { follow(e.position); }
  void onPointerDrag(const PointerEvent& e) override { follow(e.position); }

 private:
  float fitted(float value) const;
  void apply(float value);
  void follow(Vec2 pointer);
  void placeParts() const;

  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
  std::vector<std::function<void(float)>> changeHandlers_;
};

}  // namespace engine::ui
