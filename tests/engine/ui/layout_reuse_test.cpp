// A canvas is laid out again only when something its layout reads changed, and what is drawn is the
// same to the bit as a layout made afresh every frame (the world's plain scans).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/text.h"
#include "ui_test_support.h"

namespace {

using engine::Object;
using engine::ui::Rect;
using engine::ui::FillMethod;
using engine::ui::Image;
using engine::ui::RectLayout;

// An engine with the interface systems and a scene like the battle's: a screen label, a main
// camera and a unit's health bar on a world canvas.
struct Rig {
  // With plainScans true the rig lays everything out afresh each frame and serves as the
  // reference; with false it reuses layouts. The scene is otherwise identical, so any difference
  // in the drawing comes from the reuse.
  explicit Rig(bool plainScans) {
    engine::registerUiComponents();
    engine.addSystem(&input);
    engine.addSystem(&events);
    engine.addSystem(&ui);
    engine::World& w = engine.world();
    w.setPlainScans(plainScans);

    Object* screen = w.create("Canvas");
    screen->add<engine::ui::Canvas>()->scaleWithScreen = false;
    Object* label = w.create("label", screen);
    label->add<RectLayout>()->sizeDelta = {200, 40};
    label->add<engine::ui::Text>()->text = "Your Gold: 500";

    Object* cam = w.create("Main Camera");
    cam->setPosition({0, 4, -10});
    cam->add<engine::Camera>()->isMain = true;
    camera = cam;

    unit = w.create("unit");
    unit->setPosition({1, 0, 2});
    // A child of the unit, so moving the unit carries the whole world canvas along without
    // changing anything inside it.
    health = w.create("Health", unit);
    health->setLocalPosition({0, 2, 0});
    health->add<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
    health->add<RectLayout>()->sizeDelta = {1.5f, 0.2f};
    bar = w.create("Healthbar", health);
    auto* barLayout = bar->add<RectLayout>();
    barLayout->anchorMin = {0, 0};
    barLayout->anchorMax = {1, 1};
    barLayout->sizeDelta = {0, 0};
    bar->add<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    fill = w.create("Fill", bar);
    auto* fillLayout = fill->add<RectLayout>();
    fillLayout->anchorMin = {0, 0};
    fillLayout->anchorMax = {1, 1};
    // Stretched over the bar but slightly smaller: 1.5 - 0.1 = 1.4 wide and 0.2 - 0.05 = 0.15
    // high.
    fillLayout->sizeDelta = {-0.1f, -0.05f};
    auto* fillImage = fill->add<Image>();
    // Without a fill method the fill amount would not alter the drawing, and the fill amount case
    // needs a visible difference.
    fillImage->fillMethod = FillMethod::Horizontal;
    fillImage->color = {0.1f, 0.3f, 1, 1};
  }

  // Two rigs are alive at once, so each step first puts its own engine in scope.
  void step() {
    engine::Engine::Scope scope(engine);
    engine.step(1.0 / 60);
  }

  // Every item of the draw list, floats written exactly.
  std::vector<std::string> drawn() const {
    // Turns each item into one line of text, so that a failed comparison prints readable lines.
    // Only values passed to put are compared: a new float on the draw item needs its own put here.
    std::vector<std::string> out;
    const auto& list = ui.drawList();
    for (const auto& item : list.items()) {
      std::string line(list.string(item));
      char number[32];
      auto put = [&](float v) {
        // The %a format writes the exact binary value in hexadecimal, so equal text means equal
        // floats with no rounding. The longest float with its leading space fits well within 32
        // characters.
        std::snprintf(number, sizeof number, " %a", static_cast<double>(v));
        line += number;
      };
      for (const auto& c : item.corners) {
        put(c.x);
        put(c.y);
      }
      put(item.color.r), put(item.color.g), put(item.color.b), put(item.color.a);
      put(item.uv.x), put(item.uv.y), put(item.uv.z), put(item.uv.w);
      put(item.fillAmount), put(item.fontSize);
      out.push_back(line);
    }
    return out;
  }

  engine::Engine engine{engine::EngineConfig{1, 800, 600}};
  engine::InputSystem input;
  engine::ui::EventSystem events;
  engine::ui::UiSystem ui;
  Object* camera = nullptr;
  Object* unit = nullptr;
  Object* health = nullptr;
  Object* bar = nullptr;
  // One of the changes destroys this object, so nothing that runs after a change may go through
  // this pointer.
  Object* fill = nullptr;
};

struct Change {
  const char* what;
  // Takes the rig as a parameter because the same change is applied to both rigs.
  std::function<void(Rig&)> apply;
  size_t laidOut;  // canvases laid out at the render of the step after it
};

TEST(LayoutReuseTest, OnlyWhatAChangeReachesIsLaidOutAgainAndTheDrawingMatchesAFreshLayout) {
  // Cases that expect 0 alter only how things are drawn or where the whole canvas stands. Cases
  // that expect 1 alter something inside a canvas, and only that canvas may be laid out again, not
  // both.
  const std::vector<Change> changes = {
      {"nothing", [](Rig&) {}, 0},
      {"a fill amount (drawn, not laid out)", [](Rig& r) { r.fill->get<Image>()->setFillAmount(0.4f); }, 0},
      {"a colour", [](Rig& r) { r.bar->get<Image>()->color = {1, 0, 0, 1}; }, 0},
      {"the unit walks and the bar turns",
       [](Rig& r) {
         // Walking and turning move the canvas as a whole. Its elements keep their places relative
         // to it, so the layout stays valid and only the projection differs.
         r.unit->setPosition({3, 0, 5});
         r.health->lookAt({8, 1, -4});
       },
       0},
      {"the camera moves", [](Rig& r) { r.camera->setPosition({2, 6, -12}); }, 0},
      {"a size", [](Rig& r) { r.fill->get<RectLayout>()->sizeDelta = {-0.3f, -0.05f}; }, 1},
      {"an anchor", [](Rig& r) { r.fill->get<RectLayout>()->anchorMax = {0.5f, 1}; }, 1},
      {"code moves an element", [](Rig& r) { r.fill->setLocalPosition({0.2f, 0, 0}); }, 1},
      {"an element turns", [](Rig& r) { r.bar->setLocalRotation(engine::Quat({0, 0, 0.3f})); }, 1},
      {"an element hidden", [](Rig& r) { r.fill->setShown(false); }, 1},
      {"an image switched off", [](Rig& r) { r.bar->get<Image>()->setEnabled(false); }, 1},
      {"an alpha group added", [](Rig& r) { r.bar->add<engine::ui::AlphaGroup>()->alpha = 0.5f; }, 1},
      {"a new element",
       [](Rig& r) {
         Object* mark = r.engine.world().create("mark", r.health);
         mark->add<RectLayout>()->sizeDelta = {0.1f, 0.1f};
         mark->add<Image>();
       },
       1},
      {"an element removed", [](Rig& r) { r.engine.world().destroy(r.fill); }, 1},
      // The screen canvas was laid out anew at the frame's interface events already.
      {"the screen's size", [](Rig& r) { r.engine.setScreenSize(1024, 768); }, 1},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // New rigs for each change, so that changes do not pile up and every count starts from the
    // same settled scene.
    Rig kept(false), fresh(true);
    kept.step();
    fresh.step();
    // The first step has to lay out everything; the second finds nothing changed, which is what
    // the count of 0 below checks.
    kept.step();
    fresh.step();
    EXPECT_EQ(kept.ui.canvasesLaidOut(), 0u);
    const std::vector<std::string> before = kept.drawn();
    // The rigs must agree before the change, or a later mismatch could not be blamed on it.
    ASSERT_EQ(before, fresh.drawn());

    change.apply(kept);
    change.apply(fresh);
    kept.step();
    fresh.step();
    EXPECT_EQ(kept.ui.canvasesLaidOut(), change.laidOut);
    EXPECT_EQ(kept.drawn(), fresh.drawn());
    // Guards the comparison above: a change that altered nothing on screen would match the fresh
    // rig even if the reuse had missed it.
    if (std::string(change.what) != "nothing") {
      EXPECT_NE(kept.drawn(), before);
    }

    kept.step();  // and the step after it keeps the new layout
    fresh.step();
    // A count above 0 here would mean that the change was still being treated as new a frame
    // later.
    EXPECT_EQ(kept.ui.canvasesLaidOut(), 0u);
    EXPECT_EQ(kept.drawn(), fresh.drawn());
  }
}

TEST(LayoutReuseTest, ARectLayoutReadsTheSameResultsWhenItsCanvasOnlyMoved) {
  Rig kept(false), fresh(true);
  // The first step gives the kept rig a layout to reuse; the walk before the second step then
  // moves only its canvas.
  for (Rig* r : {&kept, &fresh}) {
    r->step();
    r->unit->setPosition({-4, 0, 7});
    r->step();
  }
  const RectLayout* a = kept.fill->get<RectLayout>();
  const RectLayout* b = fresh.fill->get<RectLayout>();
  EXPECT_EQ(a->size(), b->size());
  engine::Engine::Scope scope(kept.engine);
  // Has to be read before the next scope opens, because that one puts the other rig's engine in
  // place while this scope is still alive.
  const Rect ra = a->screenRect();
  engine::Engine::Scope other(fresh.engine);
  const Rect rb = b->screenRect();
  // Compared exactly rather than within a tolerance, since reuse must not change a single bit.
  EXPECT_EQ(ra.x, rb.x);
  EXPECT_EQ(ra.y, rb.y);
  EXPECT_EQ(ra.width, rb.width);
  // Two empty rectangles would also be equal, so this makes sure that there was something to
  // compare.
  EXPECT_GT(ra.width, 0);
}

}  // namespace
