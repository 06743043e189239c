#pragma once
// The hold-to-move camera arrows of both touch layers: while an arrow is held the main camera
// slides at CamController.movespeed along its own right axis and, for up and down, the axis the
// layer chooses. Opposite arrows cancel exactly, so holding both leaves the camera where it is.
#include <string>

#include "engine/core/component.h"

namespace game {

class CameraButtons : public engine::Component {
 public:
  bool moveRight = false;  // held camera arrows
  bool moveLeft = false;
  bool moveUp = false;
  bool moveDown = false;

 protected:
  enum class UpAxis { CameraUp, CameraForward };
  // "right", "left", "up" or "down"; any other name holds nothing.
  void hold(const std::string& direction, bool held);
  void moveMainCamera(UpAxis upAxis) const;
};

}  // namespace game
