// Input fields take typed text while focused, within their character limit.
#include "engine/ui/input_field.h"

#include "engine/ui/text.h"
#include "engine/ui/text_input.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::InputField;
using engine::ui::typeText;

class InputFieldTest : public UiTest {
 protected:
  // The field shows its text through one child and its placeholder through another. Both are
  // linked before the first step.
  InputFieldTest() {
    std::string stale;
    engine::ui::takeTypedText(stale);  // nothing typed in an earlier test leaks in
    Object* root = canvas();
    Object* o = box(root, "name", {100, 100, 300, 40});
    shown_ = element(o, "shown", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    shown_->add<engine::ui::Text>();
    hint_ = element(o, "hint", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    field_ = o->add<InputField>();
    field_->textComponent = shown_;
    field_->placeholder = hint_;
  }
  // Typed text is only queued by typeText; the step delivers it to the field, so checks may follow
  // directly.
  void type(std::string_view s) {
    typeText(s);
    step();
  }
  // Down and up each get their own step, so calling this repeatedly with one key gives separate
  // presses.
  void key(const char* name) {
    input().queueKey(name, true);
    step();
    input().queueKey(name, false);
    step();
  }
  const std::string& shownText() const { return shown_->get<engine::ui::Text>()->text; }
  const Vec2 on_{200, 120};
  Object* shown_ = nullptr;
  Object* hint_ = nullptr;
  InputField* field_ = nullptr;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusThatAClickGives) {
  type("ignored");
  EXPECT_EQ(field_->text(), "");
  clickAt(on_);
  EXPECT_TRUE(field_->isFocused());
  EXPECT_TRUE(events_.textEntryActive());
  // The word typed before the click must not turn up now: text without a focused field is dropped,
  // not saved.
  type("Sir ");
  type("Lancelot");
  EXPECT_EQ(field_->text(), "Sir Lancelot");
  EXPECT_EQ(shownText(), "Sir Lancelot");
  EXPECT_FALSE(hint_->shownSelf());
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharactersAndReturnEndsEditing) {
  clickAt(on_);
  // The last letter takes two bytes in UTF-8; removing a single byte would leave a broken
  // character behind.
  type("Zoë");
  key("backspace");
  EXPECT_EQ(field_->text(), "Zo");
  key("backspace");
  key("backspace");
  // Two presses have emptied the text already, so this one checks that backspace on an empty field
  // does nothing.
  key("backspace");
  EXPECT_EQ(field_->text(), "");
  EXPECT_TRUE(hint_->shownSelf());
  key("return");
  EXPECT_FALSE(field_->isFocused());
  type("x");
  EXPECT_EQ(field_->text(), "");
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
  field_->characterLimit = 4;
  clickAt(on_);
  type("ÅÄÖ");
  // Three characters (six bytes) are in, so the limit of 4 has room for one more: the first is
  // taken and the other two are dropped.
  type("öé!");
  EXPECT_EQ(field_->text(), "ÅÄÖö");
  // Text set by code is cut to the limit too.
  field_->setText("abcdef");
  EXPECT_EQ(field_->text(), "abcd");
}

TEST_F(InputFieldTest, APressElsewhereOrHidingTheFieldDropsTheFocus) {
  clickAt(on_);
  // The press alone ends the focus, before any release.
  press({700, 500});
  EXPECT_FALSE(field_->isFocused());
  release({700, 500});
  clickAt(on_);
  field_->object().setShown(false);
  type("gone");
  EXPECT_FALSE(events_.textEntryActive());
  EXPECT_EQ(field_->text(), "");
}

TEST_F(InputFieldTest, ControlCharactersAreNotTyped) {
  clickAt(on_);
  // Only the tab and the line break are left out. The c still arrives, so the line break did not
  // end editing as the return key does.
  type("a\tb\nc");
  EXPECT_EQ(field_->text(), "abc");
}

}  // namespace
