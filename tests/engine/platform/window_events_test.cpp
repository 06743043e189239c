// Runs on SDL's offscreen video driver, so it needs no display and no window manager moves things.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cursor_pictures.h"
#include "engine/platform/window.h"

// The GL driver that SDL loads for the window keeps allocations it never frees and is unloaded
// before the leak check can name it; those leaks are not this program's to report.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace engine {
namespace {

// Opens a real Window and feeds it through SDL's own queue: the static helpers push raw SDL
// events, and poll returns what the window makes of them. The queue belongs to the whole process,
// so a test should poll everything it pushes.
class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this when its video part starts, so it must be set before the window is opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSettings settings;
    settings.width = 320;
    settings.height = 240;
    std::string error;
    window_ = Window::open(settings, error);
    ASSERT_TRUE(window_) << error;
    // The expected positions below are worked out from 320 by 240 pixels, so a window of another
    // size must stop the test here.
    ASSERT_EQ(window_->pixelWidth(), 320);
    ASSERT_EQ(window_->pixelHeight(), 240);
    // Opening a window can queue events of its own. They are taken out here so that the tests can
    // count exactly.
    std::vector<InputEvent> drained;
    window_->pollEvents(drained);
  }

  static void mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    // Zeroed first, as the fields not set below are passed on too. SDL_PushEvent copies the event,
    // so a local one is enough.
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    SDL_PushEvent(&e);
  }
  static void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, counted from the top left,
  // not as pixels.
  static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  std::vector<InputEvent> poll() {
    std::vector<InputEvent> out;
    window_->pollEvents(out);
    return out;
  }

  std::unique_ptr<Window> window_;
};

TEST_F(WindowEventsTest, MouseButtonsArriveInEngineNumbersWithYFromTheBottom) {
  // SDL counts y from the top and the engine from the bottom, so y becomes 239 - y: 20 turns into
  // 219, and 239 into 0.
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 239);
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 319, 0);
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5);
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, SDL_TOUCH_MOUSEID);  // made from a touch
  const auto events = poll();
  // Six were pushed. The extra side button and the press made from a touch are dropped, the latter
  // because the finger already reports itself.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Press);
  EXPECT_EQ(events[0].button, 0);
  EXPECT_EQ(events[0].position, Vec2(10, 219));
  EXPECT_EQ(events[1].kind, InputEvent::Kind::Release);
  // The engine numbers left, right and middle as 0, 1 and 2, while SDL has left 1, middle 2 and
  // right 3.
  EXPECT_EQ(events[2].button, 1);
  EXPECT_EQ(events[2].position, Vec2(0, 0)) << "the bottom-left pixel";
  EXPECT_EQ(events[3].button, 2);
  EXPECT_EQ(events[3].position, Vec2(319, 239)) << "the top-right pixel";
}

TEST_F(WindowEventsTest, MovesInARowBecomeTheLastOneButKeepTheirPlaceAroundPresses) {
  motion(1, 1);
  motion(2, 2);
  motion(3, 3);
  mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 3);
  motion(4, 4);
  const auto events = poll();
  // The three moves before the press fold into the last, (3, 3). The one after it stays separate,
  // for folding across the press would shift where the button went down.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Move);
  EXPECT_EQ(events[0].position, Vec2(3, 236));
  EXPECT_EQ(events[1].kind, InputEvent::Kind::Press);
  EXPECT_EQ(events[2].position, Vec2(4, 235));
}

TEST_F(WindowEventsTest, KeysUseTheEngineNamesAndIgnoreRepeats) {
  key(SDL_KEYDOWN, SDLK_LSHIFT);
  key(SDL_KEYDOWN, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_SPACE, true);
  key(SDL_KEYUP, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_AC_BACK);
  key(SDL_KEYDOWN, SDLK_a);
  const auto events = poll();
  // Six were pushed, and only the repeated press of space is left out.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].key, "left shift");
  EXPECT_EQ(events[1].key, "space");
  EXPECT_TRUE(events[1].down);
  EXPECT_EQ(events[2].key, "space");
  EXPECT_FALSE(events[2].down);
  EXPECT_EQ(events[3].key, "escape") << "the device's back button";
  EXPECT_EQ(events[4].key, "a");
}

TEST_F(WindowEventsTest, FingersGetSmallIdsThatAreReusedOnceLifted) {
  finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f);
  finger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f);
  finger(SDL_FINGERUP, 9001, 0.6f, 0.25f);
  // The other finger is still down and holds id 1, so the new one takes the free 0 and not 2.
  finger(SDL_FINGERDOWN, 4242, 0, 0);
  const auto events = poll();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].touchId, 0);
  EXPECT_EQ(events[0].phase, TouchPhase::Began);
  // Half of 320 is 160. A quarter of 240 from the top is 60, which leaves 180 from the bottom.
  EXPECT_EQ(events[0].position, Vec2(160, 180));
  EXPECT_EQ(events[1].touchId, 1);
  EXPECT_EQ(events[2].touchId, 0);
  EXPECT_EQ(events[2].phase, TouchPhase::Moved);
  EXPECT_EQ(events[3].phase, TouchPhase::Ended);
  EXPECT_EQ(events[4].touchId, 0) << "the lifted finger's id is free again";
}

TEST_F(WindowEventsTest, TextWheelAndClosingArriveToo) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Bytes outside ASCII must come through unchanged.
  std::strcpy(text.text.text, "\xc3\xa9t\xc3\xa9");
  SDL_PushEvent(&text);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only the precise field is set and the whole-number y stays 0, so the scroll value must come
  // from here.
  wheel.wheel.preciseY = -2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(window_->closeRequested());
  SDL_PushEvent(&quit);
  const auto events = poll();
  // Closing yields no input event. It only sets the window's flag, and does so during the poll.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].text, "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(events[1].scroll, -2);
  EXPECT_TRUE(window_->closeRequested());
}

TEST(InputEvents, APressMovesThePointerBeforeTheButtonGoesDown) {
  InputState input;
  InputEvent press;
  // The button is left at its default, which the check on button 0 below relies on.
  press.kind = InputEvent::Kind::Press;
  press.position = {30, 40};
  applyInputEvent(press, input);
  InputEvent shift;
  shift.kind = InputEvent::Kind::Key;
  shift.key = "left shift";
  shift.down = true;
  applyInputEvent(shift, input);
  InputEvent touch;
  touch.kind = InputEvent::Kind::Touch;
  touch.touchId = 3;
  touch.position = {5, 6};
  applyInputEvent(touch, input);
  // The applied events are read only after the frame has begun.
  input.beginFrame();
  EXPECT_TRUE(input.mouseButtonDown(0));
  EXPECT_TRUE(input.key("left shift"));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touches()[0].id, 3);
  // The press had put the pointer at (30, 40), and the touch, applied later, takes it over.
  EXPECT_EQ(input.pointer(), Vec2(5, 6)) << "the first touch moves the pointer last";
}

TEST(CursorPictures, TheTargetCursorPointsWithItsTopLeftCorner) {
  CursorPicture picture;
  ASSERT_TRUE(drawCursorPicture("target", picture));
  // Four bytes a pixel: red, green, blue and alpha.
  ASSERT_EQ(picture.rgba.size(), static_cast<size_t>(picture.width * picture.height * 4));
  // Rows follow one another, so pixel (x, y) starts at (y * width + x) * 4, and its alpha is 3
  // bytes further on. The cast comes first so that the sum is done in size_t.
  auto alpha = [&](int x, int y) { return picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3]; };
  EXPECT_EQ(alpha(1, 3), 255) << "the arrow's tip";
  EXPECT_EQ(alpha(picture.width - 1, 0), 0) << "clear away from the arrow and the ring";
  // Without the + 3 this reads the first byte of pixel (29, 21), its red part.
  EXPECT_EQ(picture.rgba[(static_cast<size_t>(21) * picture.width + 29) * 4], 230) << "the red ring";
  // False tells the caller that there is no picture of its own for this name.
  EXPECT_FALSE(drawCursorPicture("arrow", picture)) << "the system draws the plain arrow";
}

}  // namespace
}  // namespace engine
