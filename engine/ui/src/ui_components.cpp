/*
 * Enters the interface component types in the component registry, each under a name of its own.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/registry.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

void registerUiComponents() {
  using namespace ui;
  ComponentRegistry& r = registry();
  // The name is a string separate from the C++ type, so renaming a class does not change it. Each
  // add needs the full type, hence the includes above.
  r.add<Canvas>("Canvas");
  r.add<RectLayout>("RectLayout");
  r.add<ListLayout>("ListLayout");
  r.add<Image>("Image");
  r.add<RawImage>("RawImage");
  r.add<Text>("Text");
  r.add<Outline>("Outline");
  r.add<Button>("Button");
  r.add<Slider>("Slider");
  r.add<Dropdown>("Dropdown");
  r.add<InputField>("InputField");
  r.add<AlphaGroup>("AlphaGroup");
}

}  // namespace engine
