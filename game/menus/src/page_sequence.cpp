/*
 * Shows six images one at a time with game time stopped. The first five operations each hide their
 * own page and show the next; the sixth hides the last page, sets the time scale to 1 and removes
 * the component. No current page is recorded, so each operation must be called while its own page
 * is on show.
 */
#include "game/menus/page_sequence.h"

#include <array>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "show_object.h"

namespace game {
namespace {

using PageField = engine::ObjectRef DESTROY::*;
constexpr std::array<PageField, 6> kPages = {&DESTROY::image,  &DESTROY::image2, &DESTROY::image3,
                                             &DESTROY::image4, &DESTROY::image5, &DESTROY::image6};

}  // namespace

void DESTROY::describe(engine::Fields<DESTROY>& f) {
  f.field("image", &DESTROY::image)
      .field("image2", &DESTROY::image2)
      .field("image3", &DESTROY::image3)
      .field("image4", &DESTROY::image4)
      .field("image5", &DESTROY::image5)
      .field("image6", &DESTROY::image6);
  f.op("DestroyObject", &DESTROY::DestroyObject)
      .op("DestroyObject2", &DESTROY::DestroyObject2)
      .op("DestroyObject3", &DESTROY::DestroyObject3)
      .op("DestroyObject4", &DESTROY::DestroyObject4)
      .op("DestroyObject5", &DESTROY::DestroyObject5)
      .op("DestroyObject6", &DESTROY::DestroyObject6);
}

void DESTROY::start() {
  detail::show(image, true);
  for (size_t i = 1; i < kPages.size(); ++i) detail::show(this->*kPages[i], false);
  engine::Time::setTimeScale(0);
}

// page counts from 1 and names the page being left, which makes it the index of the next:
// turnPage(2) hides image2 at index 1 and shows image3 at index 2. It must be 1 to 5.
void DESTROY::turnPage(int page) {
  detail::show(this->*kPages[page - 1], false);
  engine::Time::setTimeScale(0);
  detail::show(this->*kPages[page], true);
}

void DESTROY::DestroyObject() { turnPage(1); }
void DESTROY::DestroyObject2() { turnPage(2); }
void DESTROY::DestroyObject3() { turnPage(3); }
void DESTROY::DestroyObject4() { turnPage(4); }
void DESTROY::DestroyObject5() { turnPage(5); }

void DESTROY::DestroyObject6() {
  detail::show(image6, false);
  engine::Time::setTimeScale(1);
  object().removeComponent(this);
}

}  // namespace game
