#pragma once
// A uniform grid over the agents, rebuilt each frame, to find each one's neighbours.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::nav {

struct GridEntry {
  Vec2 position{0, 0};  // x, z
  float radius = 0;
  uint32_t slot = 0;
  bool movable = false;  // walking this frame; the others stand firm
  bool hasGoal = false;
  Vec2 goal{0, 0};  // x, z of the agent's goal, when it has one
};

class AgentGrid {
  struct Spot {
    float x, z, radius;
  };

 public:
  void clear();
  void add(const GridEntry& entry);
  // Sorts the entries into cells so that every pair closer than `reach` times the sum of their
  // radii lies within the 3 x 3 cells round either of them.
  void build(float reach);
  // Visits, cell by cell in the 3 x 3 order, every entry other than `self` nearer to `p` than
  // `reach` times the sum of `radius` and its own, with its offset to `p` and that offset's squared
  // length. Positions and radii are read from a compact copy: most entries looked at are too far.
  template <class Visit>
  void forEachInReach(const Vec2& p, float radius, float reach, uint32_t self, Visit&& visit) const;

 private:
  int cellX(float x) const;
  int cellZ(float z) const;

  std::vector<GridEntry> entries_;
  std::vector<GridEntry> sorted_;
  std::vector<Spot> spots_;  // of sorted_[k]
  std::vector<uint32_t> cellOf_;
  std::vector<uint32_t> cellStart_;  // entries of cell c: sorted_[cellStart_[c] .. cellStart_[c + 1])
  Vec2 origin_{0, 0};
  float cellSize_ = 1;
  int width_ = 0;
  int height_ = 0;
  float maxRadius_ = 0;
};

template <class Visit>
void AgentGrid::forEachInReach(const Vec2& p, float radius, float reach, uint32_t self, Visit&& visit) const {
  if (width_ == 0) return;
  // Padded, so that rounding at a cell's edge never leaves out an entry in reach.
  const float pad = reach * (radius + maxRadius_) * 1.001f + 1e-3f;
  const int cx = cellX(p.x), cz = cellZ(p.y);
  const int x0 = std::max(cellX(p.x - pad), cx - 1), x1 = std::min(cellX(p.x + pad), cx + 1);
  const int z0 = std::max(cellZ(p.y - pad), cz - 1), z1 = std::min(cellZ(p.y + pad), cz + 1);
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const auto cell = static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x);
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const Spot& spot = spots_[k];
        const float dx = p.x - spot.x, dz = p.y - spot.z;
        const float d2 = dx * dx + dz * dz;
        const float range = reach * (radius + spot.radius);
        if (d2 >= range * range || sorted_[k].slot == self) continue;
        visit(sorted_[k], Vec2(dx, dz), d2);
      }
    }
}

}  // namespace engine::nav
