#pragma once
// The battle's country flag: of the ten flag objects, only the current level's is shown.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class flags : public engine::Component {
 public:
  engine::ObjectRef sweden, belgium, holland, italy, germany, france, uk, spain, russia, usa;
  std::string unlockedLevell;  // "CurrentLevel" as read when created
  int nextLevell = 0;          // that text as a number, 0 when it is none

  static void describe(engine::Fields<flags>& f);
  void created() override;
  void start() override;
  void FlagImp();
};

}  // namespace game
