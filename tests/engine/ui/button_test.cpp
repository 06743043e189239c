// Buttons: clicks run bindings and handlers, presses and releases run theirs, unusable buttons ignore.
#include "engine/ui/button.h"

#include "engine/ui/alpha_group.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::Binding;
using engine::ui::AlphaGroup;
using engine::ui::Button;

// Puts one button on a canvas and a recorder on a separate object. Bindings made with bind() call
// the recorder, and tests compare its list of calls to see what ran and in which order.
class ButtonTest : public UiTest {
 protected:
  ButtonTest() {
    Object* target = world().create("Manager");
    recorder_ = target->add<Recorder>();
    root_ = canvas();
    Object* o = box(root_, "button", {100, 100, 200, 50});
    button_ = o->add<Button>();
    button_->onClick.push_back(bind("hit"));
  }
  // Arguments end up in the recorded text: the operation "chose" with "press" and 0 is listed as
  // "press 0".
  Binding bind(const std::string& op, std::vector<engine::Value> args = {}) {
    return Binding{&recorder_->object(), "UiTestRecorder", op, std::move(args)};
  }
  // The button covers 200 by 50 from (100, 100), so this point is well within it and the next one
  // is far outside.
  const Vec2 inside_{150, 120};
  const Vec2 outside_{500, 500};
  Recorder* recorder_ = nullptr;
  Object* root_ = nullptr;
  Button* button_ = nullptr;
};

TEST_F(ButtonTest, AClickRunsItsBindingsThenItsHandlers) {
  std::vector<std::string> order;
  // The handler notes how many calls were recorded when it ran; a 1 shows that the binding had
  // already finished.
  button_->addClickHandler([&] { order.push_back("handler saw " + std::to_string(recorder_->calls.size())); });
  clickAt(inside_);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"hit"});
  EXPECT_EQ(order, std::vector<std::string>{"handler saw 1"});
}

TEST_F(ButtonTest, PressAndReleaseInOneFrameIsAClick) {
  // All three events wait in the queue for a single step, so the button is already up again when
  // that frame ends. The click must come from the events, not from the final button state.
  input().queuePointer(inside_);
  input().queueMouseButton(0, true);
  input().queueMouseButton(0, false);
  step();
  EXPECT_EQ(recorder_->calls.size(), 1u);
}

TEST_F(ButtonTest, OnlyAPressAndReleaseBothOverTheButtonClick) {
  struct Case {
    const char* name;
    Vec2 pressAt, releaseAt;
    size_t clicks;
  };
  const Case cases[] = {
      {"inside, inside", inside_, inside_, 1},
      {"outside, then released inside", outside_, inside_, 0},
      {"inside, then dragged off", inside_, outside_, 0},
      {"inside, moved within", inside_, inside_ + Vec2(40, 10), 1},
  };
  for (const Case& c : cases) {
    // The cases share one button and recorder, so calls from the previous case are dropped first.
    recorder_->calls.clear();
    press(c.pressAt);
    // The pointer passes through the halfway point while held, so the release follows a drag and
    // not a jump.
    pointTo((c.pressAt + c.releaseAt) * 0.5f);
    release(c.releaseAt);
    EXPECT_EQ(recorder_->calls.size(), c.clicks) << c.name;
  }
}

TEST_F(ButtonTest, UnusableButtonsIgnoreClicksAndPresses) {
  button_->onPress.push_back(bind("chose", {"press", 0}));
  struct Case {
    const char* name;
    bool interactable;
    bool groupInteractable;
    bool buttonEnabled;
  };
  const Case cases[] = {
      {"not interactable", false, true, true},
      {"under a group that forbids it", true, false, true},
      {"switched off", true, true, false},
  };
  auto* group = root_->add<AlphaGroup>();
  for (const Case& c : cases) {
    recorder_->calls.clear();
    // All three switches are written in each pass, and a case turns off just one of them, so
    // nothing carries over from the case before.
    button_->interactable = c.interactable;
    group->interactable = c.groupInteractable;
    button_->setEnabled(c.buttonEnabled);
    clickAt(inside_);
    // Clicking from code has to respect the same switches as the pointer.
    button_->click();
    EXPECT_TRUE(recorder_->calls.empty()) << c.name;
  }
  // With the switches back on the same click works, which shows that the silence above came from
  // them. The press is recorded before the click.
  button_->interactable = true;
  group->interactable = true;
  button_->setEnabled(true);
  clickAt(inside_);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"press 0", "hit"}));
}

TEST_F(ButtonTest, HoldButtonsReleaseWhereverThePointerIsLetGo) {
  // The click binding is removed so that the list holds only presses and releases.
  button_->onClick.clear();
  button_->onPress.push_back(bind("chose", {"down", 1}));
  button_->onRelease.push_back(bind("chose", {"up", 1}));
  press(inside_);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"down 1"});
  pointTo(outside_);
  // Becoming unusable while held still lets the held action end.
  button_->interactable = false;
  release(outside_);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down 1", "up 1"}));
}

TEST_F(ButtonTest, ABindingWithAMissingTargetIsLoggedAndTheRestRun) {
  LogCapture log;
  // The binding without a target goes first and the unknown operation last, with the good one
  // between them. One "hit" and two log lines show that a failing binding does not stop those
  // after it.
  button_->onClick.insert(button_->onClick.begin(), Binding{nullptr, "UiTestRecorder", "hit", {}});
  button_->onClick.push_back(bind("nothing like this"));
  clickAt(inside_);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"hit"});
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(ButtonTest, AHandlerMayRemoveItsButton) {
  // The button's object is destroyed from inside its own click, while a second handler is still
  // waiting. That handler must run all the same.
  button_->addClickHandler([this] { world().destroy(&button_->object()); });
  bool secondRan = false;
  button_->addClickHandler([&] { secondRan = true; });
  clickAt(inside_);
  // The pointer has not moved from where the button was, so after this step the event system must
  // no longer count it as over the interface.
  step();
  EXPECT_TRUE(secondRan);
  EXPECT_EQ(world().findByName("button"), nullptr);
  EXPECT_FALSE(events_.isPointerOverInterface());
}

TEST_F(ButtonTest, StateColoursFollowThePointer) {
  // Takes the first quad in the draw list as the button's background. If nothing is drawn it
  // returns transparent black.
  auto colourOfButton = [this] {
    for (const auto& item : drawList().items())
      if (item.kind == engine::ui::UiDrawKind::Quad) return item.color;
    return engine::Color{0, 0, 0, 0};
  };
  pointTo(outside_);
  EXPECT_EQ(colourOfButton(), button_->normalColor);
  pointTo(inside_);
  EXPECT_EQ(colourOfButton(), button_->highlightedColor);
  press(inside_);
  EXPECT_EQ(colourOfButton(), button_->pressedColor);
  release(inside_);
  // The pointer is still over the button, so this also checks that the disabled colour wins over
  // the highlighted one. The step is needed to draw the new state.
  button_->interactable = false;
  step();
  EXPECT_EQ(colourOfButton(), button_->disabledColor);
}

}  // namespace
