#pragma once
// A choice among named options. A click opens the list of options below it, drawn above all other
// canvases; a click on an option chooses it and closes the list, a press anywhere else closes it.
// Every change of the chosen index, also one made by code, runs the onValueChanged bindings with
// the index appended to their arguments, then the handlers added in code.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class Dropdown : public Component, public PointerHandler {
 public:
  bool interactable = true;
  std::vector<std::string> options;
  std::vector<Binding> onValueChanged;
  ObjectRef captionText;  // an object whose Text shows the chosen option
  // The open list's look.
  float itemHeight = 30;  // canvas units
  float itemFontSize = 14;
  Color listColor{1, 1, 1, 1};
  Color itemTextColor{0, 0, 0, 1};

  static constexpr int kListSortOrder = 30000;  // the open list draws above every ordinary canvas

  static void describe(Fields<Dropdown>& f);
  void created() override;
  void update() override;
  void removed() override;

  int value() const { return value_; }
  // Clamped to the options; a change runs the bindings and handlers.
  void setValue(int index);
  void addChangeHandler(std::function<void(int)> handler);
  bool usable() const;

  bool isOpen() const { return static_cast<bool>(list_); }
  void open();
  void close();

  bool handlesPointer(PointerEventKind kind) const override { return kind == PointerEventKind::Click; }
  void onPointerClick(const PointerEvent&) override;

 private:
  int fitted(int index) const;
  void showCaption() const;
  void makeOption(Object& list, int index, float width);

  int value_ = 0;
  ObjectRef list_;
  std::vector<std::function<void(int)>> changeHandlers_;
};

}  // namespace engine::ui
