#pragma once
// The battle's title: the current level's country or city.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace game {

class CityNames : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> MissionTextName;  // the title widget
  std::string unlockedLevell;  // "CurrentLevel" as read when created
  int nextLevell = 0;          // that text as a number, 0 when it is none

  static void describe(engine::Fields<CityNames>& f);
  void created() override;
  void start() override;
  // Outside levels 1 to 25 the widget keeps the text the scene gave it.
  void TitleImplementation();
};

}  // namespace game
