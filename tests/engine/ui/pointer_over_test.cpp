// Is the pointer over the interface? The event system's hovered element (A), a touch by id (B) and a
// ray cast against all elements (C): only ray targets on shown screen canvases count.
#include "engine/ui/event_system.h"

#include <functional>
#include <utility>

#include "engine/camera/camera.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/text.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::Image;

class PointerOverTest : public UiTest {
 protected:
  PointerOverTest() {
    root_ = canvas();
    button_ = box(root_, "button", {100, 100, 100, 100});
    // The drag preview under the finger: drawn, but never a ray target.
    preview_ = box(root_, "preview", {150, 150, 100, 100});
    preview_->get<Image>()->raycastTarget = false;
  }
  // Test A and test C at a point, after a frame with the pointer there.
  std::pair<bool, std::vector<Object*>> at(Vec2 p) {
    pointTo(p);
    return {events_.isPointerOverInterface(), events_.raycastAll(p)};
  }
  Object* root_ = nullptr;
  Object* button_ = nullptr;
  Object* preview_ = nullptr;
};

TEST_F(PointerOverTest, ANonRaycastImageNeverCounts) {
  const auto [overPreviewOnly, hitsThere] = at({230, 230});
  EXPECT_FALSE(overPreviewOnly);
  EXPECT_TRUE(hitsThere.empty());
  const auto [overBoth, hitsBoth] = at({175, 175});
  EXPECT_TRUE(overBoth);
  EXPECT_EQ(hitsBoth, std::vector<Object*>{button_});
  EXPECT_EQ(events_.hovered(), button_);
}

TEST_F(PointerOverTest, TouchesAreTestedByIdAtTheirOwnPosition) {
  input().queueTouch(7, engine::TouchPhase::Began, {120, 120});
  input().queueTouch(8, engine::TouchPhase::Began, {230, 230});
  step();
  EXPECT_TRUE(events_.isPointerOverInterface(7));
  EXPECT_FALSE(events_.isPointerOverInterface(8));  // only over the preview
  EXPECT_FALSE(events_.isPointerOverInterface(9));  // no such touch
  // A touch that ends is still listed, and still tested, in that frame.
  input().queueTouch(7, engine::TouchPhase::Ended, {120, 120});
  step();
  EXPECT_TRUE(events_.isPointerOverInterface(7));
  step();
  EXPECT_FALSE(events_.isPointerOverInterface(7));
}

TEST_F(PointerOverTest, HiddenCanvasesAndWhatLetsThePointerThroughNeverCount) {
  struct Case {
    const char* name;
    std::function<void()> change, undo;
  };
  auto* group = root_->add<engine::ui::AlphaGroup>();
  Image* image = button_->get<Image>();
  const Case cases[] = {
      {"hidden canvas", [&] { root_->setShown(false); }, [&] { root_->setShown(true); }},
      {"switched-off canvas", [&] { root_->get<engine::ui::Canvas>()->setEnabled(false); },
       [&] { root_->get<engine::ui::Canvas>()->setEnabled(true); }},
      {"hidden element", [&] { button_->setShown(false); }, [&] { button_->setShown(true); }},
      {"switched-off image", [&] { image->setEnabled(false); }, [&] { image->setEnabled(true); }},
      {"not a ray target", [&] { image->raycastTarget = false; }, [&] { image->raycastTarget = true; }},
      {"group lets rays through", [&] { group->blocksRaycasts = false; }, [&] { group->blocksRaycasts = true; }},
  };
  for (const Case& c : cases) {
    c.change();
    const auto [over, hits] = at({120, 120});
    EXPECT_FALSE(over) << c.name;
    EXPECT_TRUE(hits.empty()) << c.name;
    c.undo();
    EXPECT_TRUE(at({120, 120}).first) << c.name << " undone";
  }
}

TEST_F(PointerOverTest, TextsAndFullyFadedGroupsAreNotAlike) {
  // A label lets the pointer through by default; a transparent group still blocks it.
  Object* label = element(root_, "label", {{0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 30}});
  label->add<engine::ui::Text>()->text = "Your Gold: 500";
  EXPECT_FALSE(at({420, 410}).first);
  root_->add<engine::ui::AlphaGroup>()->alpha = 0;
  EXPECT_TRUE(at({120, 120}).first);
}

TEST_F(PointerOverTest, RaycastAllListsTopmostFirstAcrossSortOrders) {
  Object* front = canvas("Front", 5);
  Object* over = box(front, "over", {90, 90, 50, 50});
  Object* later = box(root_, "later sibling", {80, 80, 50, 50});
  step();
  EXPECT_EQ(events_.raycastAll({110, 110}), (std::vector<Object*>{over, later, button_}));
  front->get<engine::ui::Canvas>()->sortOrder = -1;
  step();
  EXPECT_EQ(events_.raycastAll({110, 110}), (std::vector<Object*>{later, button_, over}));
}

TEST_F(PointerOverTest, WorldCanvasesNeverCount) {
  Object* cam = world().create("Main Camera");
  cam->setPosition({0, 0, -10});
  cam->add<engine::Camera>()->isMain = true;
  Object* bar = world().create("health bar");
  auto* c = bar->add<engine::ui::Canvas>();
  c->renderMode = engine::ui::RenderMode::WorldSpace;
  bar->add<engine::ui::RectLayout>()->sizeDelta = {20, 20};  // covers the whole view
  bar->add<Image>();
  const auto [over, hits] = at({400, 300});
  EXPECT_FALSE(over);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
