#pragma once
// A scene's own music: the audio source beside this component. While such a scene runs, the
// run's music player ("musicPlayerStatic") stays silent, so one music loop plays at a time; it
// plays again once the scene is gone.
#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace game {

class SceneMusic : public engine::Component {
 public:
  static inline engine::ClassWide<engine::ObjectRef> playing{engine::ObjectRef{}};  // whose music the scene asks for

  static void describe(engine::Fields<SceneMusic>& f);
  void created() override;
  void removed() override;
};

}  // namespace game
