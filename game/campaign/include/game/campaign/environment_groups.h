#pragma once
// One battle scene serves every level: the level number picks which of five scenery groups shows.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

// The group (1..5) that each of the two passes over the level number shows, or 0 for none.
int firstPassGroup(int level);
int secondPassGroup(int level);

class EnvironmentGroups : public engine::Component {
 public:
  engine::ObjectRef env1, env2, env3, env4, env5;
  int nextLevell = 0;

  void created() override;
  void Group1active() { showOnly(1); }
  void Group2active() { showOnly(2); }
  void Group3active() { showOnly(3); }
  void Group4active() { showOnly(4); }
  void Group5active() { showOnly(5); }

  template <class T>
  static void describeGroups(engine::Fields<T>& f) {
    f.field("env1", static_cast<engine::ObjectRef T::*>(&EnvironmentGroups::env1))
        .field("env2", static_cast<engine::ObjectRef T::*>(&EnvironmentGroups::env2))
        .field("env3", static_cast<engine::ObjectRef T::*>(&EnvironmentGroups::env3))
        .field("env4", static_cast<engine::ObjectRef T::*>(&EnvironmentGroups::env4))
        .field("env5", static_cast<engine::ObjectRef T::*>(&EnvironmentGroups::env5))
        .field("nextLevell", static_cast<int T::*>(&EnvironmentGroups::nextLevell));
    f.op("Group1active", static_cast<void (T::*)()>(&EnvironmentGroups::Group1active))
        .op("Group2active", static_cast<void (T::*)()>(&EnvironmentGroups::Group2active))
        .op("Group3active", static_cast<void (T::*)()>(&EnvironmentGroups::Group3active))
        .op("Group4active", static_cast<void (T::*)()>(&EnvironmentGroups::Group4active))
        .op("Group5active", static_cast<void (T::*)()>(&EnvironmentGroups::Group5active));
  }

 private:
  void showOnly(int group);
};

// Two selectors with the same behaviour, each over its own five groups.
class EnvManager : public EnvironmentGroups {
 public:
  static void describe(engine::Fields<EnvManager>& f) { describeGroups(f); }
};

class WaveManager : public EnvironmentGroups {
 public:
  static void describe(engine::Fields<WaveManager>& f) { describeGroups(f); }
};

}  // namespace game
