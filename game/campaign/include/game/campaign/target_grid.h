#pragma once
// The candidates of one tag bucketed in a uniform grid over the field, for answering many
// nearest-enemy questions at once. Built from a list in the world's order; every answer is the
// one a walk down that list gives, ties going to the earlier candidate. Positions are read once
// at build time, so a grid answers only while nothing moves, appears or goes.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Object;
}

namespace game {

class TargetGrid {
 public:
  void build(std::span<engine::Object* const> candidates);

  bool empty() const { return points_.empty(); }
  // False when a candidate's position is not finite: such a list is answered by walking it.
  bool usable() const { return usable_; }
  // The nearest candidate; null when there is none.
  engine::Object* nearest(const engine::Vec3& here) const;
  // The earliest candidate within `radius` (distance <= radius); null when there is none.
  engine::Object* firstWithin(const engine::Vec3& here, float radius) const;

 private:
  struct Point {
    engine::Vec3 at;
    uint32_t rank;  // place in the list
  };
  int cellX(float x) const;
  int cellZ(float z) const;
  // The distance across x and z from `here` to the cell's square: no candidate in it is nearer.
  float gapTo(int cx, int cz, const engine::Vec3& here) const;
  const Point* bestIn(int cx, int cz, const engine::Vec3& here, const Point* best, float& bestDistance) const;

  std::vector<engine::Object*> objects_;  // by rank
  std::vector<Point> points_;             // grouped by cell, by rank within a cell
  std::vector<uint32_t> cellStart_;       // cells_ + 1 offsets into points_
  float minX_ = 0, minZ_ = 0, cellSize_ = 1;
  int columns_ = 0, rows_ = 0;
  bool usable_ = true;
  // Kept between builds so that a rebuild allocates nothing once they have grown.
  std::vector<Point> unsorted_;
  std::vector<uint32_t> cellOf_;
  std::vector<uint32_t> fill_;
};

}  // namespace game
