/*
 * Keeps which arrows are held and turns them into camera movement. hold() only records state, so a
 * subclass must call moveMainCamera() every frame for the camera to slide.
 */
#include "game/controls/camera_buttons.h"

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/controls/cam_controller.h"

namespace game {

void CameraButtons::hold(const std::string& direction, bool held) {
  bool* arrow = direction == "right"  ? &moveRight
                : direction == "left" ? &moveLeft
                : direction == "up"   ? &moveUp
                : direction == "down" ? &moveDown
                                      : nullptr;
  if (arrow) *arrow = held;
}

void CameraButtons::moveMainCamera(UpAxis upAxis) const {
  const float across = (moveRight ? 1.0f : 0.0f) - (moveLeft ? 1.0f : 0.0f);
  const float upward = (moveUp ? 1.0f : 0.0f) - (moveDown ? 1.0f : 0.0f);
  if (across == 0 && upward == 0) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Object& o = camera->object();
  // Scaling by the frame time keeps the pace independent of frame rate: movespeed 10 over 0.02 s
  // gives 0.2 units along each held axis.
  const float step = CamController::movespeed * engine::Time::deltaTime();
  // The forward axis of a pitched camera also changes its height.
  const engine::Vec3 up = upAxis == UpAxis::CameraUp ? o.up() : o.forward();
  o.setPosition(o.position() + (o.right() * across + up * upward) * step);
}

}  // namespace game
