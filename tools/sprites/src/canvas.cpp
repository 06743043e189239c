/*
 * Stores each shape as a function giving a pixel's signed distance to its edge, and turns these
 * into pixels only in render(). The transform in force is applied to the points when a shape is
 * added, so changing it affects later shapes only. Rendering goes through the list twice, first
 * for the rims and then for the fills, so the order of adding decides what covers what.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprites {
namespace {

constexpr float kOutlineWidth = 3.0f;
constexpr Colour kOutlineColour{0.08f, 0.07f, 0.1f, 1};

float length(Point p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The clamp keeps the nearest point on the segment, which is what gives strokes round ends. A
// segment of zero length is treated as a single point.
float segmentDistance(Point p, Point a, Point b) {
  const Point ab{b.x - a.x, b.y - a.y};
  const Point ap{p.x - a.x, p.y - a.y};
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  return length({ap.x - ab.x * t, ap.y - ab.y * t});
}

// Premultiplied "over".
void blend(float* dst, const Colour& c, float coverage) {
  const float a = c.a * coverage;
  dst[0] = c.r * a + dst[0] * (1 - a);
  dst[1] = c.g * a + dst[1] * (1 - a);
  dst[2] = c.b * a + dst[2] * (1 - a);
  dst[3] = a + dst[3] * (1 - a);
}

}  // namespace

Canvas::Canvas(int size) : size_(size) {}

// Replaces the previous transform rather than adding to it. With y pointing down, positive angles
// turn clockwise.
void Canvas::setTransform(float degrees, Point pivot, Point offset) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  pivot_ = pivot;
  offset_ = offset;
}

// For 90 degrees about (48, 48), the point (48, 14) has x = 0 and y = -34 and lands on (82, 48).
Point Canvas::place(Point p) const {
  const float x = p.x - pivot_.x, y = p.y - pivot_.y;
  return {pivot_.x + x * cos_ - y * sin_ + offset_.x, pivot_.y + x * sin_ + y * cos_ + offset_.y};
}

void Canvas::add(std::function<float(Point)> distance, Colour c, bool outlined) {
  shapes_.push_back({std::move(distance), c, outlined});
}

void Canvas::circle(Point centre, float radius, Colour c, bool outlined) {
  const Point o = place(centre);
  add([o, radius](Point p) { return length({p.x - o.x, p.y - o.y}) - radius; }, c, outlined);
}

void Canvas::ring(Point centre, float radius, float width, Colour c, bool outlined) {
  const Point o = place(centre);
  add([o, radius, width](Point p) { return std::abs(length({p.x - o.x, p.y - o.y}) - radius) - width / 2; }, c,
      outlined);
}

void Canvas::line(Point a, Point b, float width, Colour c, bool outlined) { polyline({a, b}, width, c, outlined); }

void Canvas::polyline(const std::vector<Point>& points, float width, Colour c, bool outlined) {
  std::vector<Point> placed;
  for (Point p : points) placed.push_back(place(p));
  add(
      [placed, width](Point p) {
        // Stays this large when there are fewer than two points, so nothing is drawn.
        float d = 1e9f;
        for (size_t i = 0; i + 1 < placed.size(); ++i) d = std::min(d, segmentDistance(p, placed[i], placed[i + 1]));
        return d - width / 2;
      },
      c, outlined);
}

void Canvas::polygon(const std::vector<Point>& points, Colour c, bool outlined) {
  std::vector<Point> placed;
  for (Point p : points) placed.push_back(place(p));
  add(
      [placed](Point p) {
        float d = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the outline.
        for (size_t i = 0, j = placed.size() - 1; i < placed.size(); j = i++) {
          const Point a = placed[j], b = placed[i];
          d = std::min(d, segmentDistance(p, a, b));
          // Toggles for each edge crossed by a ray to the right. The first test leaves out
          // horizontal edges, so the division never has a zero divisor.
          if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        return inside ? -d : d;
      },
      c, outlined);
}

std::vector<uint8_t> Canvas::render() const {
  std::vector<float> acc(static_cast<size_t>(size_) * size_ * 4, 0.0f);
  // A one-pixel ramp around the edge: 1 at -0.5, one half at 0 and nothing from 0.5 outwards.
  auto coverage = [](float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); };
  // All rims are laid down before any fill, so overlapping parts of an icon merge into one
  // silhouette without dark lines between them.
  for (int pass = 0; pass < 2; ++pass)
    for (const Shape& s : shapes_) {
      if (pass == 0 && !s.outlined) continue;
      for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
          const float d = s.distance({x + 0.5f, y + 0.5f});
          // Subtracting the width grows the shape by 3 pixels on every side; the fill later covers
          // the inner part.
          const float cov = pass == 0 ? coverage(d - kOutlineWidth) : coverage(d);
          if (cov > 0) blend(&acc[(static_cast<size_t>(y) * size_ + x) * 4], pass == 0 ? kOutlineColour : s.colour, cov);
        }
    }
  std::vector<uint8_t> out(acc.size());
  for (size_t i = 0; i < acc.size(); i += 4) {
    // The accumulator holds colour multiplied by alpha, so it is divided out again here, except in
    // untouched pixels where alpha is 0.
    const float a = acc[i + 3];
    for (int k = 0; k < 3; ++k) {
      const float straight = a > 0 ? acc[i + k] / a : 0.0f;
      out[i + k] = static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
    }
    out[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
  }
  return out;
}

}  // namespace sprites
