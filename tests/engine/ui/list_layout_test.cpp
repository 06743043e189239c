// Lists lay out their shown children in child order; hidden children take no room.
#include "engine/ui/list_layout.h"

#include "engine/core/world.h"
#include "ui_test_support.h"

namespace {

using namespace ui_test;
using engine::ui::ListDirection;
using engine::ui::ListLayout;
using engine::ui::RectLayout;

class ListLayoutTest : public UiTest {
 protected:
  // A 300x200 list whose lower-left corner is at (100, 100).
  ListLayout* makeList(ListDirection direction) {
    list_ = element(canvas(), "list", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 200}});
    auto* l = list_->add<ListLayout>();
    l->direction = direction;
    l->spacing = {10, 5};
    l->padding = {4, 0, 6, 0};  // left, right, top, bottom
    return l;
  }
  Object* child(const std::string& name, Vec2 size = {50, 40}) {
    return element(list_, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {999, 999}, size});
  }
  Object* list_ = nullptr;
};

TEST_F(ListLayoutTest, RowsColumnsAndGridsFollowChildOrder) {
  struct Case {
    ListDirection direction;
    Rect first, second, third;
  };
  // Cells start at the upper-left: x = 100 + 4, top = 300 - 6.
  const Case cases[] = {
      {ListDirection::Horizontal, {104, 254, 50, 40}, {164, 254, 50, 40}, {224, 254, 50, 40}},
      {ListDirection::Vertical, {104, 254, 50, 40}, {104, 209, 50, 40}, {104, 164, 50, 40}},
      // Two columns fit when the width is cut down to 120.
      {ListDirection::Grid, {104, 254, 50, 40}, {164, 254, 50, 40}, {104, 209, 50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    for (Object* o : world().allObjects()) world().destroy(o);
    ListLayout* l = makeList(c.direction);
    if (c.direction == ListDirection::Grid) list_->get<RectLayout>()->sizeDelta.x = 120;
    l->cellSize = {50, 0};  // the height comes from each child
    Object* a = child("a", {70, 40});
    Object* b = child("b");
    Object* d = child("c");
    step();
    expectRectNear(rectOf(a), c.first);
    expectRectNear(rectOf(b), c.second);
    expectRectNear(rectOf(d), c.third);
  }
}

TEST_F(ListLayoutTest, HiddenChildrenTakeNoRoomAndShowingOneRestoresIt) {
  makeList(ListDirection::Horizontal);
  Object* a = child("a");
  Object* b = child("b");
  Object* c = child("c");
  b->setShown(false);
  step();
  expectRectNear(rectOf(a), {104, 254, 50, 40});
  expectRectNear(rectOf(c), {164, 254, 50, 40});
  b->setShown(true);
  step();
  expectRectNear(rectOf(b), {164, 254, 50, 40});
  expectRectNear(rectOf(c), {224, 254, 50, 40});
}

TEST_F(ListLayoutTest, CopiesPlacedUnderAListJoinItAtTheEnd) {
  makeList(ListDirection::Vertical);
  Object* first = child("first");
  Object* templ = element(canvas("Templates"), "button template", {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {60, 30}});
  step();
  // Not keeping its world position: the list decides where the copy goes.
  Object* copy = world().instantiate(*templ, list_, false);
  step();
  expectRectNear(rectOf(first), {104, 254, 50, 40});
  expectRectNear(rectOf(copy), {104, 219, 60, 30});
}

TEST_F(ListLayoutTest, AGridWithoutAFixedColumnCountFitsTheWidth) {
  ListLayout* l = makeList(ListDirection::Grid);
  l->cellSize = {90, 40};  // (300 - 4 + 10) / 100 = 3 columns
  std::vector<Object*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(child(std::to_string(i)));
  step();
  expectRectNear(rectOf(cells[2]), {304, 254, 90, 40});
  expectRectNear(rectOf(cells[3]), {104, 209, 90, 40});
  l->columns = 1;
  step();
  expectRectNear(rectOf(cells[1]), {104, 209, 90, 40});
}

}  // namespace
