#pragma once
// Six pages shown one after another with the game paused; the last one lets time run and the
// sequence removes itself.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class DESTROY : public engine::Component {
 public:
  engine::ObjectRef image, image2, image3, image4, image5, image6;

  static void describe(engine::Fields<DESTROY>& f);
  void start() override;

  void DestroyObject();
  void DestroyObject2();
  void DestroyObject3();
  void DestroyObject4();
  void DestroyObject5();
  void DestroyObject6();

 private:
  // Hides page `page` (1..5), pauses, shows the page after it.
  void turnPage(int page);
};

}  // namespace game
