#pragma once
// Cameras: the view of the world, screen points to rays and back. Screen points count in pixels
// from the bottom-left corner of the screen. A camera looks along its object's +z.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Camera;

// A camera's world-to-screen mapping taken once, for projecting many points (interface corners)
// without looking the camera up for each: the arithmetic of Camera::worldToScreenPoint, which uses it.
class ScreenProjection {
 public:
  explicit ScreenProjection(const Camera& camera);
  Vec3 operator()(const Vec3& world) const;

 private:
  Quat toLocal_;
  Vec3 position_;
  Vec4 rect_;
  bool orthographic_;
  float orthographicWidth_, orthographicHeight_;
  float tangent_ = 0, aspect_;
};

class Camera final : public Component {
 public:
  bool isMain = false;          // the main camera is the first shown, enabled camera marked main
  bool orthographic = false;
  float fieldOfView = 60;       // vertical, degrees
  float orthographicSize = 5;   // half the view's height in world units
  float nearClip = 0.3f;
  float farClip = 1000;
  Vec4 viewport{0, 0, 1, 1};    // x, y, width, height as fractions of the screen
  int depth = 0;                // cameras draw in increasing depth
  Color background{0.45f, 0.62f, 0.85f, 1};
  bool clearColor = true;       // false: draw over what earlier cameras drew
  std::string targetTexture;    // draw into this named texture instead of the screen (a minimap)

  static void describe(Fields<Camera>& f);
  static Camera* main();

  float aspect() const;
  Mat4 view() const;
  Mat4 projection() const;
  // For a target of another shape than the camera's screen rectangle (a render texture).
  Mat4 projection(float aspect) const;
  // The ray from the camera through a screen point; for perspective cameras it starts on the near plane.
  Ray screenPointToRay(Vec2 screenPoint) const;
  // x, y in screen pixels from the bottom-left; z is the distance in front of the camera. Points
  // behind the camera are not filtered out.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  // The inverse: screen x, y and a distance in front of the camera.
  Vec3 screenToWorldPoint(const Vec3& screen) const;

 private:
  friend class ScreenProjection;
  // The camera's pixel rectangle on the screen: x, y, width, height.
  Vec4 pixelRect() const;
};

void registerCameraComponents();

}  // namespace engine
