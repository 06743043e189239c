#pragma once
// A square RGBA picture built from anti-aliased shapes. Every shape added with an outline first
// gets a dark rim, so the icon reads on any background; detail shapes are drawn without one.
#include <cstdint>
#include <functional>
#include <vector>

namespace sprites {

struct Point {
  float x = 0;
  float y = 0;
};

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

class Canvas {
 public:
  explicit Canvas(int size);

  // Places later shapes: coordinates are rotated by `degrees` about `pivot`, then moved by `offset`.
  void setTransform(float degrees, Point pivot = {48, 48}, Point offset = {0, 0});

  void circle(Point centre, float radius, Colour c, bool outlined = true);
  void ring(Point centre, float radius, float width, Colour c, bool outlined = true);
  // A straight stroke with round ends.
  void line(Point a, Point b, float width, Colour c, bool outlined = true);
  // A stroke through every point in turn.
  void polyline(const std::vector<Point>& points, float width, Colour c, bool outlined = true);
  // Filled by the even-odd rule.
  void polygon(const std::vector<Point>& points, Colour c, bool outlined = true);

  // Rasterizes every shape: outlines first, then the fills in order. Rows from the top, RGBA8.
  std::vector<uint8_t> render() const;
  int size() const { return size_; }

 private:
  struct Shape {
    std::function<float(Point)> distance;  // signed, negative inside, in pixels
    Colour colour;
    bool outlined;
  };
  Point place(Point p) const;
  void add(std::function<float(Point)> distance, Colour c, bool outlined);

  int size_;
  float cos_ = 1, sin_ = 0;
  Point pivot_{}, offset_{};
  std::vector<Shape> shapes_;
};

}  // namespace sprites
