/*
 * Converts between world, camera-local and screen space and builds the view and projection
 * matrices. Screen conversions pass through coordinates of -1..1 across the camera's pixel
 * rectangle, scaled by half the view's extent: orthographicSize, or the tangent of half the
 * vertical angle times the depth, with the aspect ratio applied to x. ScreenProjection holds a
 * snapshot for the forward direction, so it must be rebuilt after the camera moves or changes;
 * screenToWorldPoint() is the way back.
 */
#include "engine/camera/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

void Camera::describe(Fields<Camera>& f) {
  f.field("isMain", &Camera::isMain)
      .field("orthographic", &Camera::orthographic)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("viewport", &Camera::viewport)
      .field("depth", &Camera::depth)
      .field("background", &Camera::background)
      .field("clearColor", &Camera::clearColor)
      .field("targetTexture", &Camera::targetTexture);
}

void registerCameraComponents() { registry().add<Camera>("Camera"); }

Camera* Camera::main() {
  // The world lists its cameras in the order a scan of every component would meet them.
  const World* world = World::currentOrNull();
  if (!world) return nullptr;
  for (Component* c : world->componentsOfExactType<Camera>()) {
    auto* camera = static_cast<Camera*>(c);
    if (camera->isMain && camera->enabled() && camera->object().shown()) return camera;
  }
  return nullptr;
}

Vec4 Camera::pixelRect() const {
  const Engine& e = object().world().engine();
  const float w = static_cast<float>(e.screenWidth());
  const float h = static_cast<float>(e.screenHeight());
  // At least one pixel each way, because width and height are divisors in aspect() and in the
  // screen conversions; an empty viewport would otherwise divide by zero.
  return {viewport.x * w, viewport.y * h, std::max(1.0f, viewport.z * w), std::max(1.0f, viewport.w * h)};
}

float Camera::aspect() const {
  const Vec4 r = pixelRect();
  return r.z / r.w;
}

Mat4 Camera::view() const {
  const Object& o = object();
  // Only position and rotation go in, so the object's scale does not distort the view.
  const Mat4 world = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::inverse(world);
}

Mat4 Camera::projection() const { return projection(aspect()); }

Mat4 Camera::projection(float aspectRatio) const {
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspectRatio;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 p) const {
  const Vec4 r = pixelRect();
  // With the rectangle at x = 0 and 800 wide, pixel 600 gives 600 / 800 * 2 - 1 = 0.5.
  const float nx = (p.x - r.x) / r.z * 2 - 1;
  const float ny = (p.y - r.y) / r.w * 2 - 1;
  const Object& o = object();
  const Quat rot = o.rotation();
  if (orthographic) {
    // Orthographic rays are parallel: the screen point shifts the origin across the near plane
    // while the direction stays the same.
    const Vec3 local(nx * orthographicSize * aspect(), ny * orthographicSize, nearClip);
    return {o.position() + rot * local, glm::normalize(rot * kWorldForward)};
  }
  const float t = portableTan(glm::radians(fieldOfView) * 0.5f);
  const Vec3 dir = glm::normalize(rot * Vec3(nx * t * aspect(), ny * t, 1));
  const float cosine = glm::dot(dir, rot * kWorldForward);
  // nearClip is measured along the forward axis, so a slanted ray needs more length to reach that
  // plane: at 60 degrees off axis the cosine is 0.5, and 0.3 becomes 0.6.
  return {o.position() + dir * (nearClip / cosine), dir};
}

ScreenProjection::ScreenProjection(const Camera& camera)
    : toLocal_(glm::inverse(camera.object().rotation())),
      position_(camera.object().position()),
      rect_(camera.pixelRect()),
      orthographic_(camera.orthographic),
      orthographicWidth_(camera.orthographicSize * camera.aspect()),
      orthographicHeight_(camera.orthographicSize),
      aspect_(camera.aspect()) {
  if (!orthographic_) tangent_ = portableTan(glm::radians(camera.fieldOfView) * 0.5f);
}

Vec3 ScreenProjection::operator()(const Vec3& world) const {
  const Vec3 local = toLocal_ * (world - position_);
  const Vec4& r = rect_;
  float nx, ny;
  if (orthographic_) {
    nx = local.x / orthographicWidth_;
    ny = local.y / orthographicHeight_;
  } else {
    // Keeps a point level with the camera from dividing by zero. Points further behind keep their
    // negative z, which mirrors their x and y.
    const float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    nx = local.x / (z * tangent_ * aspect_);
    ny = local.y / (z * tangent_);
  }
  // The depth returned is the unadjusted local.z, so callers can tell by its sign that a point
  // lies behind the camera.
  return {r.x + (nx + 1) * 0.5f * r.z, r.y + (ny + 1) * 0.5f * r.w, local.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return ScreenProjection(*this)(world); }

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
  const Vec4 r = pixelRect();
  const float nx = (s.x - r.x) / r.z * 2 - 1;
  const float ny = (s.y - r.y) / r.w * 2 - 1;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, s.z};
  } else {
    const float t = portableTan(glm::radians(fieldOfView) * 0.5f);
    // The view widens with distance: at 90 degrees t is 1, so ny = 0.5 at depth 10 lies 5 units
    // above the axis.
    local = {nx * t * aspect() * s.z, ny * t * s.z, s.z};
  }
  return object().position() + object().rotation() * local;
}

}  // namespace engine
