// Enter, exit, press, drag, release and click reach the right objects, in order, with deltas.
#include "engine/ui/pointer_handler.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "engine/ui/button.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::PointerEvent;
using engine::ui::PointerEventKind;

// Writes every event it takes into a shared log as "kind object [dx,dy]".
struct PointerLog : engine::Component, engine::ui::PointerHandler {
  std::vector<std::string>* log = nullptr;
  std::vector<PointerEventKind> takes{PointerEventKind::Enter, PointerEventKind::Exit, PointerEventKind::Down,
                                      PointerEventKind::Up,    PointerEventKind::Click, PointerEventKind::Drag};

  void write(const char* kind, const PointerEvent& e, bool withDelta = false) {
    std::ostringstream s;
    s << kind << " " << object().name();
    if (withDelta) s << " " << e.delta.x << "," << e.delta.y;
    log->push_back(s.str());
  }
  bool handlesPointer(PointerEventKind k) const override {
    return std::find(takes.begin(), takes.end(), k) != takes.end();
  }
  void onPointerEnter(const PointerEvent& e) override { write("enter", e); }
  void onPointerExit(const PointerEvent& e) override { write("exit", e); }
  void onPointerDown(const PointerEvent& e) override { write("down", e); }
  void onPointerUp(const PointerEvent& e) override { write("up", e); }
  void onPointerClick(const PointerEvent& e) override { write("click", e); }
  void onPointerDrag(const PointerEvent& e) override { write("drag", e, true); }
};

using Log = std::vector<std::string>;

class PointerEventsTest : public UiTest {
 protected:
  PointerEventsTest() {
    engine::registry().add<PointerLog>("UiTestPointerLog");
    root_ = canvas();
    panel_ = box(root_, "panel", {100, 100, 300, 200});
    // The child covers the panel's left half; its position is relative to the panel's pivot.
    child_ = element(panel_, "child", {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});
    child_->add<engine::ui::Image>();
    listen(panel_);
    listen(child_);
  }
  PointerLog* listen(Object* o) {
    auto* l = o->add<PointerLog>();
    l->log = &log_;
    return l;
  }
  Log take() { return std::exchange(log_, {}); }

  Log log_;
  Object* root_ = nullptr;
  Object* panel_ = nullptr;
  Object* child_ = nullptr;
  const Vec2 onChild_{150, 150};
  const Vec2 onPanelOnly_{350, 150};
  const Vec2 nowhere_{700, 500};
};

TEST_F(PointerEventsTest, EnterExitPressDragReleaseInOrderWithDeltas) {
  pointTo(onChild_);
  EXPECT_EQ(take(), (Log{"enter panel", "enter child"}));  // outermost first
  pointTo(onPanelOnly_);
  EXPECT_EQ(take(), (Log{"exit child"}));  // the panel is still under the pointer
  press(onPanelOnly_);
  EXPECT_EQ(take(), (Log{"down panel"}));
  pointTo(onPanelOnly_ + Vec2(10, 5));
  pointTo(onPanelOnly_ + Vec2(13, 5));
  pointTo(onPanelOnly_ + Vec2(13, 5));  // no movement, no drag
  EXPECT_EQ(take(), (Log{"drag panel 10,5", "drag panel 3,0"}));
  release(onPanelOnly_ + Vec2(20, 0));
  EXPECT_EQ(take(), (Log{"drag panel 7,-5", "up panel", "click panel"}));
  pointTo(nowhere_);
  EXPECT_EQ(take(), (Log{"exit panel"}));
}

TEST_F(PointerEventsTest, ReleaseGoesToThePressedObjectAndAClickNeedsItUnderThePointer) {
  press(onChild_);
  pointTo(nowhere_);
  release(nowhere_);
  EXPECT_EQ(take(), (Log{"enter panel", "enter child", "down child", "exit child", "exit panel", "drag child 550,350",
                         "up child"}));
  // Pressed on the child, released on its parent: the child is not under the pointer, no click.
  press(onChild_);
  release(onPanelOnly_);
  const Log events = take();
  EXPECT_EQ(std::count(events.begin(), events.end(), "up child"), 1);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& s) { return s.rfind("click", 0) == 0; }),
            0);
}

TEST_F(PointerEventsTest, EventsAHandlerDoesNotTakePassUpToItsParent) {
  // The child is a button: it takes presses and clicks, but a drag on it moves the panel.
  child_->get<PointerLog>()->takes = {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click};
  panel_->get<PointerLog>()->takes = {PointerEventKind::Drag};
  press(onChild_);
  pointTo(onChild_ + Vec2(4, 4));
  release(onChild_ + Vec2(4, 4));
  EXPECT_EQ(take(), (Log{"down child", "drag panel 4,4", "up child", "click child"}));
}

TEST_F(PointerEventsTest, ATouchPressesAndLeavesWhenLifted) {
  input().queueTouch(3, engine::TouchPhase::Began, onChild_);
  step();
  EXPECT_EQ(take(), (Log{"enter panel", "enter child", "down child"}));
  input().queueTouch(3, engine::TouchPhase::Moved, onChild_ + Vec2(2, 0));
  step();
  input().queueTouch(3, engine::TouchPhase::Ended, onChild_ + Vec2(2, 0));
  step();
  EXPECT_EQ(take(), (Log{"drag child 2,0", "up child", "click child", "exit child", "exit panel"}));
  EXPECT_TRUE(events_.isPointerOverInterface());  // in the frame the finger lifts it was still over the child
  step();
  EXPECT_FALSE(events_.isPointerOverInterface());
  EXPECT_TRUE(take().empty());
}

TEST_F(PointerEventsTest, HiddenAndSwitchedOffHandlersGetNothing) {
  child_->get<PointerLog>()->setEnabled(false);
  clickAt(onChild_);
  EXPECT_EQ(take(), (Log{"enter panel", "down panel", "up panel", "click panel"}));
  panel_->setShown(false);
  clickAt(onPanelOnly_);
  EXPECT_TRUE(take().empty());
}

TEST_F(PointerEventsTest, AHandlerThatRemovesItsObjectEndsTheDeliveryToIt) {
  struct Remover : engine::Component, engine::ui::PointerHandler {
    void onPointerDown(const PointerEvent&) override { object().world().destroy(&object()); }
  };
  Object* trap = box(root_, "trap", {500, 400, 100, 100});
  trap->add<Remover>();
  listen(trap);  // after the remover: it must not hear the press
  press({550, 450});
  release({550, 450});
  EXPECT_EQ(take(), (Log{"enter trap"}));
  EXPECT_EQ(world().findByName("trap"), nullptr);
  EXPECT_FALSE(events_.isPointerOverInterface());
}

}  // namespace
