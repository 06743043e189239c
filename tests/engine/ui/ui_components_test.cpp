// Scene files reach the interface components through the registry: type names, field names, enums by name.
#include "engine/ui/ui_components.h"

#include "engine/ui/image.h"
#include "engine/ui/list_layout.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;

// Looks a field up the way a scene file does, by type name and then field name. A failed lookup
// reports the names that were asked for.
const engine::FieldDesc& fieldOf(const char* type, const char* field) {
  const engine::ComponentType* t = engine::registry().find(type);
  EXPECT_NE(t, nullptr) << type;
  const engine::FieldDesc* f = t ? t->field(field) : nullptr;
  EXPECT_NE(f, nullptr) << type << "." << field;
  return *f;
}

TEST(UiComponentsTest, EveryComponentIsRegisteredUnderItsName) {
  // These tests have no fixture, so each registers for itself. That makes repeated registration in
  // one process something registerUiComponents has to allow.
  engine::registerUiComponents();
  for (const char* name : {"Canvas", "RectLayout", "ListLayout", "Image", "RawImage", "Text", "Outline", "Button",
                           "Slider", "Dropdown", "InputField", "AlphaGroup"})
    EXPECT_NE(engine::registry().find(name), nullptr) << name;
}

TEST(UiComponentsTest, EnumsTravelByNameAndBadNamesListTheChoices) {
  engine::registerUiComponents();
  engine::ui::Image image;
  const engine::FieldDesc& fill = fieldOf("Image", "fillMethod");
  engine::DecodeContext ctx;
  // The descriptor writes straight into the image it is given, and encode reads it back as the
  // same name.
  ASSERT_TRUE(fill.decode(&image, engine::Value("radial"), ctx));
  EXPECT_EQ(image.fillMethod, engine::ui::FillMethod::Radial);
  EXPECT_EQ(fill.encode(&image), engine::Value("radial"));
  // Numbers are accepted too if they match a choice, as 1 does here; 9 below does not.
  ASSERT_TRUE(fill.decode(&image, engine::Value(1), ctx));
  EXPECT_EQ(image.fillMethod, engine::ui::FillMethod::Horizontal);

  EXPECT_FALSE(fill.decode(&image, engine::Value("diagonal"), ctx));
  // The message holds both the choices and the rejected name.
  EXPECT_NE(ctx.error.find("\"horizontal\""), std::string::npos) << ctx.error;
  EXPECT_NE(ctx.error.find("\"diagonal\""), std::string::npos) << ctx.error;
  EXPECT_FALSE(fill.decode(&image, engine::Value(9), ctx));

  engine::ui::ListLayout list;
  // The context still carries the earlier error, which must not make a good value fail.
  ASSERT_TRUE(fieldOf("ListLayout", "direction").decode(&list, engine::Value("grid"), ctx));
  EXPECT_EQ(list.direction, engine::ui::ListDirection::Grid);
}

}  // namespace
