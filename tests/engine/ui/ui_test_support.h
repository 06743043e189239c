/*
 * Runs interface code frame by frame on an 800x600 screen with no window. Tests derive from
 * UiTest, build a canvas with elements below it, queue input and call step(). Queued input and
 * changed layout fields take effect in a step, so the pointer helpers end with one, and rectOf()
 * and drawList() are read after one. Recorder and LogCapture collect what the interface calls and
 * logs, so that tests can compare it.
 */
#pragma once
// A headless engine with input, the event system and the interface system, and builders for
// interface objects made in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"

namespace ui_test {

using engine::Object;
using engine::Vec2;
using engine::ui::Rect;

// Records bound operations, to check what buttons, sliders and drop-downs call.
struct Recorder : engine::Component {
  std::vector<std::string> calls;
  void hit() { calls.push_back("hit"); }
  // Joins both arguments into one entry: a tag "size" with index 2 is kept as "size 2".
  void chose(std::string tag, int index) { calls.push_back(tag + " " + std::to_string(index)); }
  // Bindings find the operations by these names, so renaming one here breaks the tests that bind
  // it.
  static void describe(engine::Fields<Recorder>& f) { f.op("hit", &Recorder::hit).op("chose", &Recorder::chose); }
};

// Counts logged errors and warnings instead of printing them.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so it must not outlast it; the destructor puts the
  // previous sink back. Nested captures have to end in reverse order. Info lines are dropped.
  LogCapture() {
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines.emplace_back(line);
    });
  }
  ~LogCapture() { engine::log::setSink(previous_); }
  std::vector<std::string> lines;

 private:
  engine::log::Sink previous_;
};

// The fields are copied into a RectLayout: position becomes the anchored position and size the
// size delta. With anchors apart, size is therefore added to the span between them. The defaults
// give a 100x100 element centred in its parent.
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
};

inline void expectRectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    // Done before a test body adds any component.
    engine::registerUiComponents();
    engine::registry().add<Recorder>("UiTestRecorder");
    engine_.addSystem(&input_);
    engine_.addSystem(&events_);
    engine_.addSystem(&ui_);
  }

  engine::World& world() { return engine_.world(); }
  engine::InputState& input() { return engine::Input::mutableState(); }
  void step() { engine_.step(1.0 / 60); }

  // A screen canvas at one canvas unit per pixel unless `scale` says otherwise.
  Object* canvas(const std::string& name = "Canvas", int sortOrder = 0) {
    Object* o = world().create(name);
    auto* c = o->add<engine::ui::Canvas>();
    // Without scaling, the coordinates in tests can be read as pixels.
    c->scaleWithScreen = false;
    c->sortOrder = sortOrder;
    return o;
  }

  Object* element(Object* parent, const std::string& name, const Placement& s = {}) {
    Object* o = world().create(name, parent);
    auto* r = o->add<engine::ui::RectLayout>();
    r->anchorMin = s.anchorMin;
    r->anchorMax = s.anchorMax;
    r->pivot = s.pivot;
    r->anchoredPosition = s.position;
    r->sizeDelta = s.size;
    return o;
  }

  // An element with an image, placed by its lower-left corner on a canvas at scale 1.
  Object* box(Object* parent, const std::string& name, Rect r) {
    // With anchors and pivot at zero, the rectangle passes through unchanged: {100, 100, 200, 20}
    // covers x from 100 to 300 and y from 100 to 120.
    Object* o = element(parent, name, {{0, 0}, {0, 0}, {0, 0}, r.min(), r.size()});
    o->add<engine::ui::Image>();
    return o;
  }

  static Rect rectOf(const Object* o) { return o->get<engine::ui::RectLayout>()->screenRect(); }

  void pointTo(Vec2 p) {
    input().queuePointer(p);
    step();
  }
  void press(Vec2 p) {
    // Position and button go into the same step, so the press happens at p and not where the
    // pointer was before.
    input().queuePointer(p);
    input().queueMouseButton(0, true);
    step();
  }
  void release(Vec2 p) {
    input().queuePointer(p);
    input().queueMouseButton(0, false);
    step();
  }
  // Takes two frames, one for the press and one for the release.
  void clickAt(Vec2 p) {
    press(p);
    release(p);
  }

  const engine::ui::UiDrawList& drawList() const { return ui_.drawList(); }

  engine::Engine engine_{engine::EngineConfig{1, 800, 600}};
  engine::InputSystem input_;
  engine::ui::EventSystem events_;
  engine::ui::UiSystem ui_;
};

}  // namespace ui_test
