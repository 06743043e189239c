// Into the online menu from the level map and back, on the game's own scenes.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "menu_flow.h"

namespace {

using menus_flow::MenuFlow;

// Clicks the Button component directly, so neither the pointer nor anything drawn over the button
// plays a part. A failed assertion leaves only this helper, and the calling test goes on.
void press(MenuFlow& f, std::string_view path) {
  engine::Object* o = f.find(path);
  ASSERT_NE(o, nullptr) << path;
  o->get<engine::ui::Button>()->click();
}

TEST(OnlineMenuFlow, TheLevelMapsOnlineEntryOpensTheOnlineMenuAndBackReturnsToTheMap) {
  MenuFlow f("levelselect");
  ASSERT_TRUE(f.start());
  f.frame();
  ASSERT_TRUE(f.tap("multiplayer"));
  f.run(1.5);
  ASSERT_EQ(f.scene(), "Start Menu");
  EXPECT_TRUE(f.find("Canvas/Name screen")->shownSelf()) << "a fresh installation asks for a name";
  EXPECT_EQ(f.find("Canvas/Server text")->get<engine::ui::Text>()->text, "Server: this machine, port 47810");

  // Pressed while no name has been entered, so the way back must not depend on one.
  press(f, "Canvas/Main panel/Back button");
  f.run(1.5);
  EXPECT_EQ(f.scene(), "levelselect");
}

}  // namespace
