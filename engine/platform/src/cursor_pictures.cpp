/*
 * Paints cursor images pixel by pixel into an RGBA buffer, so they need no picture file. The
 * drawing function clears the buffer to transparent, draws the ring and cross, then lays the arrow
 * over them.
 */
#include "cursor_pictures.h"

#include <cmath>

namespace engine {
namespace {

constexpr int kSize = 32;

struct Point {
  float x, y;
};

// The classic pointer, tip at (0, 0).
constexpr Point kArrow[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};

// Even-odd test: each edge crossed to the right of the point flips the answer. For (0.5, 10.5) the
// slanted edge is crossed at x = 10.5 and the left edge at 0 is not, so one flip means inside.
// Level edges fail the first comparison, which also keeps the division from dividing by zero.
bool insideArrow(float x, float y) {
  bool inside = false;
  const int n = static_cast<int>(std::size(kArrow));
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const Point& a = kArrow[i];
    const Point& b = kArrow[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void put(CursorPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  px[0] = r;
  px[1] = g;
  px[2] = b;
  px[3] = 255;
}

void drawTarget(CursorPicture& p) {
  // Pixel (21, 21) has its centre exactly here; the cross reaches less than 10.5 further, so it
  // ends at the picture's edge of 32.
  constexpr float cx = 21.5f, cy = 21.5f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      const bool ring = d > 6.5f && d < 9.0f;
      const bool cross = (std::fabs(x + 0.5f - cx) < 1 || std::fabs(y + 0.5f - cy) < 1) && d < 10.5f && d > 2.5f;
      if (ring || cross) put(p, x, y, 230, 40, 30);
    }
  // The arrow goes on top: white with a black rim.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      if (!insideArrow(fx, fy)) continue;
      const bool rim =
          !insideArrow(fx - 1, fy) || !insideArrow(fx + 1, fy) || !insideArrow(fx, fy - 1) || !insideArrow(fx, fy + 1);
      if (rim)
        put(p, x, y, 0, 0, 0);
      else
        put(p, x, y, 255, 255, 255);
    }
}

}  // namespace

bool drawCursorPicture(std::string_view name, CursorPicture& out) {
  if (name != "target") return false;
  out.width = out.height = kSize;
  out.rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
  drawTarget(out);
  return true;
}

}  // namespace engine
