#pragma once
// The menus' way out of a scene: the tap sound, the tapped button pressed flat, the loading
// screen's fade, a wait in game time, then the load.
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {
class Object;
}

namespace game {

// Sets the clip of the audio source on `self` and starts it unless that source is already playing.
// An object without an audio source stays silent.
void playSfx(engine::Object& self, const std::string& clip);

// The pressed look of a tapped main-menu, quit or mode-select button.
inline constexpr engine::Vec3 kPressedMenuButton{6.8f, 0.001f, 2.2f};
// The pressed look of a tapped level-map button.
inline constexpr engine::Vec3 kPressedLevelButton{4.8f, 0.001f, 2.2f};

struct SceneChange {
  std::string scene;
  double waitSeconds = 0.5;                 // game seconds
  std::optional<engine::Vec3> pressedScale; // given to the tapped object; none leaves it as it is
  bool advertsBeforeLoad = false;           // the level map hides the banner, then shows an advert
};

// Runs on `self`'s object: playSfx(tapSfx), press `tapped`, raise the fade request, wait, load.
// The routine ends with the object, so the first load ends every routine still waiting. When the
// load fails (the scene is missing or broken), the loading screen gives the scene back.
engine::Routine changeScene(engine::Object& self, std::string tapSfx, engine::ObjectRef tapped, SceneChange change);

}  // namespace game
