/*
 * Tints an object's named parts and health fill once at start with the colour its tag selects; a
 * separate component keeps its object turned like the main camera.
 */
#include "game/campaign/team_colours.h"

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"

namespace game {

void TeamColours::describe(engine::Fields<TeamColours>& f) {
  f.field("playerColor", &TeamColours::playerColor)
      .field("enemyColor", &TeamColours::enemyColor)
      .field("parts", &TeamColours::parts)
      .field("healthFill", &TeamColours::healthFill);
}

engine::Color TeamColours::colour() const { return object().tag() == "Enemy" ? enemyColor : playerColor; }

// The colour is read once, so a later change of tag does not repaint. Paths without a child or
// renderer are skipped.
void TeamColours::start() {
  const engine::Color c = colour();
  for (const std::string& path : parts)
    if (engine::Object* part = object().findChild(path))
      if (auto* renderer = part->get<engine::MeshRenderer>()) renderer->setColor(c);
  if (engine::Object* fill = object().findChild(healthFill))
    if (auto* image = fill->get<engine::ui::Image>()) image->color = c;
}

// Copies the camera's rotation instead of aiming at its position, so the object stays parallel to
// the view.
void FaceCamera::lateUpdate() {
  if (engine::Camera* cam = engine::Camera::main()) object().setRotation(cam->object().rotation());
}

}  // namespace game
