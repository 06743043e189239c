// Drop-downs: code sets fire with the index appended; the open list chooses by click.
#include "engine/ui/dropdown.h"

#include "engine/ui/text.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::Binding;
using engine::ui::Dropdown;

class DropdownTest : public UiTest {
 protected:
  DropdownTest() {
    recorder_ = world().create("Settings")->add<Recorder>();
    Object* root = canvas();
    Object* o = box(root, "quality", {100, 400, 200, 30});
    caption_ = element(o, "caption", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    caption_->add<engine::ui::Text>();
    o->setShown(false);  // built as a scene would be: fields first, created when shown
    dropdown_ = o->add<Dropdown>();
    dropdown_->options = {"Low", "Medium", "High"};
    dropdown_->captionText = caption_;
    dropdown_->onValueChanged.push_back(Binding{&recorder_->object(), "UiTestRecorder", "chose", {"quality"}});
    o->setShown(true);
    step();
  }
  const std::string& caption() const { return caption_->get<engine::ui::Text>()->text; }
  Recorder* recorder_ = nullptr;
  Object* caption_ = nullptr;
  Dropdown* dropdown_ = nullptr;
};

TEST_F(DropdownTest, CodeSetsFireWithTheIndexAppendedAndShowTheOption) {
  EXPECT_EQ(caption(), "Low");
  std::vector<int> seen;
  dropdown_->addChangeHandler([&](int i) { seen.push_back(i); });
  dropdown_->setValue(2);
  dropdown_->setValue(2);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"quality 2"});
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_EQ(caption(), "High");
}

TEST_F(DropdownTest, IndicesOutsideTheOptionsAreClampedWithAWarning) {
  LogCapture log;
  dropdown_->setValue(9);
  EXPECT_EQ(dropdown_->value(), 2);
  dropdown_->setValue(-1);
  EXPECT_EQ(dropdown_->value(), 0);
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"quality 2", "quality 0"}));
}

TEST_F(DropdownTest, AClickOpensTheListAndAClickOnAnOptionChoosesIt) {
  clickAt({200, 415});
  ASSERT_TRUE(dropdown_->isOpen());
  step();  // the list is laid out below the drop-down, one row per option
  Object* medium = dropdown_->object().findChild("Options/Option 1");
  ASSERT_NE(medium, nullptr);
  expectRectNear(rectOf(medium), {100, 340, 200, 30});
  // The list draws above everything else on the canvas.
  const auto& items = drawList().items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(drawList().string(items.back()), "High");

  clickAt(rectOf(medium).center());
  EXPECT_FALSE(dropdown_->isOpen());
  EXPECT_EQ(dropdown_->value(), 1);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"quality 1"});
  step();
  EXPECT_EQ(dropdown_->object().findChild("Options"), nullptr);
}

TEST_F(DropdownTest, APressElsewhereClosesTheListWithoutChoosing) {
  clickAt({200, 415});
  ASSERT_TRUE(dropdown_->isOpen());
  press({700, 100});
  EXPECT_FALSE(dropdown_->isOpen());
  release({700, 100});
  EXPECT_TRUE(recorder_->calls.empty());
  // A second click on the drop-down itself closes an open list too.
  clickAt({200, 415});
  clickAt({200, 415});
  EXPECT_FALSE(dropdown_->isOpen());
}

TEST_F(DropdownTest, AnUnusableDropdownDoesNotOpen) {
  dropdown_->interactable = false;
  clickAt({200, 415});
  EXPECT_FALSE(dropdown_->isOpen());
}

}  // namespace
