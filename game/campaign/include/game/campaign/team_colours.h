#pragma once
// Paints a unit in its side's colour, so that the two armies can be told apart in a melee: the
// listed parts and the health bar's fill take the player's colour, or the enemy's on an object
// tagged "Enemy". Set once when the unit starts; a copy made from a template starts afresh.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace game {

class TeamColours : public engine::Component {
 public:
  engine::Color playerColor{0.25f, 0.5f, 1, 1};  // as the player's castle strength bar
  engine::Color enemyColor{1, 0.3f, 0.25f, 1};    // as the enemy's
  std::vector<std::string> parts;                     // child paths of mesh parts to paint
  std::string healthFill = "Health/Healthbar/Fill";   // the health bar's fill image

  static void describe(engine::Fields<TeamColours>& f);
  void start() override;

  engine::Color colour() const;
};

// Keeps its object's rotation equal to the main camera's, after the frame's updates have turned it:
// a world-space bar drawn flat on the screen.
class FaceCamera : public engine::Component {
 public:
  static void describe(engine::Fields<FaceCamera>&) {}
  void lateUpdate() override;
};

}  // namespace game
