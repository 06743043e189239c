#include "game/campaign/target_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.h"

namespace game {
namespace {

constexpr int kMaxCellsPerSide = 512;
constexpr float kMinCellSize = 2;
constexpr float kCandidatesPerCell = 2;
// A ring is skipped only when its nearest point is farther than the best distance by more than
// this, so that rounding in the distance can never skip a tie.
constexpr float kSlack = 1e-3f;

}  // namespace

void TargetGrid::build(std::span<engine::Object* const> candidates) {
  objects_.assign(candidates.begin(), candidates.end());
  points_.clear();
  cellStart_.clear();
  usable_ = true;
  columns_ = rows_ = 0;
  if (objects_.empty()) return;

  std::vector<Point>& unsorted = unsorted_;
  unsorted.clear();
  float maxX = -std::numeric_limits<float>::infinity(), maxZ = maxX;
  minX_ = minZ_ = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < objects_.size(); ++i) {
    const engine::Vec3 p = objects_[i]->position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      usable_ = false;
      return;
    }
    unsorted.push_back({p, static_cast<uint32_t>(i)});
    minX_ = std::min(minX_, p.x);
    maxX = std::max(maxX, p.x);
    minZ_ = std::min(minZ_, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const float width = maxX - minX_, depth = maxZ - minZ_;
  const float perCell = std::sqrt(std::max(width * depth, 1.0f) * kCandidatesPerCell / static_cast<float>(objects_.size()));
  cellSize_ = std::max({kMinCellSize, perCell, width / kMaxCellsPerSide, depth / kMaxCellsPerSide});
  columns_ = static_cast<int>(width / cellSize_) + 1;
  rows_ = static_cast<int>(depth / cellSize_) + 1;

  // Counting sort by cell; the list order (rank) is kept inside each cell.
  std::vector<uint32_t>& cellOf = cellOf_;
  cellOf.resize(unsorted.size());
  cellStart_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
  for (size_t i = 0; i < unsorted.size(); ++i) {
    cellOf[i] = static_cast<uint32_t>(cellZ(unsorted[i].at.z) * columns_ + cellX(unsorted[i].at.x));
    ++cellStart_[cellOf[i] + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  points_.resize(unsorted.size());
  std::vector<uint32_t>& fill = fill_;
  fill.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < unsorted.size(); ++i) points_[fill[cellOf[i]]++] = unsorted[i];
}

int TargetGrid::cellX(float x) const {
  return std::clamp(static_cast<int>(std::floor((x - minX_) / cellSize_)), 0, columns_ - 1);
}

int TargetGrid::cellZ(float z) const {
  return std::clamp(static_cast<int>(std::floor((z - minZ_) / cellSize_)), 0, rows_ - 1);
}

float TargetGrid::gapTo(int cx, int cz, const engine::Vec3& here) const {
  const float x0 = minX_ + static_cast<float>(cx) * cellSize_, z0 = minZ_ + static_cast<float>(cz) * cellSize_;
  const float dx = std::max({0.0f, x0 - here.x, here.x - (x0 + cellSize_)});
  const float dz = std::max({0.0f, z0 - here.z, here.z - (z0 + cellSize_)});
  return std::sqrt(dx * dx + dz * dz);
}

const TargetGrid::Point* TargetGrid::bestIn(int cx, int cz, const engine::Vec3& here, const Point* best,
                                            float& bestDistance) const {
  const size_t cell = static_cast<size_t>(cz) * columns_ + cx;
  for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
    const Point& p = points_[i];
    const float d = engine::distance(here, p.at);
    if (d < bestDistance || (d == bestDistance && best && p.rank < best->rank)) {
      bestDistance = d;
      best = &p;
    }
  }
  return best;
}

engine::Object* TargetGrid::nearest(const engine::Vec3& here) const {
  if (points_.empty()) return nullptr;
  const int qx = static_cast<int>(std::floor((here.x - minX_) / cellSize_));
  const int qz = static_cast<int>(std::floor((here.z - minZ_) / cellSize_));
  const Point* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Rings of cells around the query's cell (which may lie outside the grid), nearest first.
  const int farthest = std::max({std::abs(qx), std::abs(qx - (columns_ - 1)), std::abs(qz), std::abs(qz - (rows_ - 1))});
  for (int ring = 0; ring <= farthest; ++ring) {
    // Every point of this ring is at least (ring - 1) cells away across x or z.
    if (best && static_cast<float>(ring - 1) * cellSize_ > bestDistance + kSlack) break;
    const int x0 = qx - ring, x1 = qx + ring, z0 = qz - ring, z1 = qz + ring;
    for (int cz = std::max(z0, 0); cz <= std::min(z1, rows_ - 1); ++cz) {
      const bool edgeRow = cz == z0 || cz == z1;
      for (int cx = std::max(x0, 0); cx <= std::min(x1, columns_ - 1); ++cx) {
        if (!edgeRow && cx != x0 && cx != x1) {
          cx = std::max(cx, x1 - 1);  // jump over the inside of the ring
          continue;
        }
        // A cell wholly farther than the best so far cannot hold the answer, nor a tie with it.
        if (best && gapTo(cx, cz, here) > bestDistance + kSlack) continue;
        best = bestIn(cx, cz, here, best, bestDistance);
      }
    }
  }
  return best ? objects_[best->rank] : nullptr;
}

engine::Object* TargetGrid::firstWithin(const engine::Vec3& here, float radius) const {
  if (points_.empty() || !(radius >= 0)) return nullptr;
  const float reach = radius + kSlack;
  const int x0 = cellX(here.x - reach), x1 = cellX(here.x + reach);
  const int z0 = cellZ(here.z - reach), z1 = cellZ(here.z + reach);
  const Point* first = nullptr;
  for (int cz = z0; cz <= z1; ++cz)
    for (int cx = x0; cx <= x1; ++cx) {
      const size_t cell = static_cast<size_t>(cz) * columns_ + cx;
      for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const Point& p = points_[i];
        if (first && p.rank >= first->rank) break;  // ranks rise within a cell
        if (engine::distance(here, p.at) <= radius) first = &p;
      }
    }
  return first ? objects_[first->rank] : nullptr;
}

}  // namespace game
