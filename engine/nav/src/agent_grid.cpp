/*
 * Sorts agents into a uniform grid on the ground plane, rebuilt from scratch by clear(), add() and
 * then build(). A counting sort lays the entries out cell by cell in one array, with cellStart_
 * giving each cell's range, so neighbours in a cell lie together in memory.
 */
#include "agent_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::nav {
namespace {

constexpr float kMinCell = 0.25f;  // [m]

}  // namespace

void AgentGrid::clear() {
  entries_.clear();
  maxRadius_ = 0;
}

void AgentGrid::add(const GridEntry& entry) {
  entries_.push_back(entry);
  maxRadius_ = std::max(maxRadius_, entry.radius);
}

int AgentGrid::cellX(float x) const { return std::clamp(static_cast<int>((x - origin_.x) / cellSize_), 0, width_ - 1); }
// Positions are 2D, so their y component holds the world's z. Clamping keeps points outside the
// bounds in an edge cell.
int AgentGrid::cellZ(float z) const {
  return std::clamp(static_cast<int>((z - origin_.y) / cellSize_), 0, height_ - 1);
}

void AgentGrid::build(float reach) {
  width_ = height_ = 0;
  if (entries_.empty()) return;
  Vec2 lo = entries_.front().position, hi = lo;
  for (const GridEntry& e : entries_) {
    lo = glm::min(lo, e.position);
    hi = glm::max(hi, e.position);
  }
  origin_ = lo;
  // With reach 1 and a largest radius of 0.5 a cell is 1 m wide. The minimum prevents division by
  // zero when all radii are 0.
  cellSize_ = std::max(reach * 2.0f * maxRadius_, kMinCell);
  // Few agents spread far apart: coarser cells rather than a mostly empty grid.
  const double cap = 4.0 * static_cast<double>(entries_.size()) + 1024.0;
  const Vec2 extent = hi - lo;
  const double cells = (std::floor(extent.x / cellSize_) + 1.0) * (std::floor(extent.y / cellSize_) + 1.0);
  // The square root spreads the excess over both axes: 10 entries allow 1064 cells, so 106400
  // cells make each edge about 10.1 times longer.
  if (cells > cap) cellSize_ *= static_cast<float>(std::sqrt(cells / cap)) * 1.01f;
  width_ = static_cast<int>(extent.x / cellSize_) + 1;
  height_ = static_cast<int>(extent.y / cellSize_) + 1;

  cellStart_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) + 1, 0);
  cellOf_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto cell = static_cast<uint32_t>(cellZ(entries_[i].position.y) * width_ + cellX(entries_[i].position.x));
    cellOf_[i] = cell;
    // Counting one place ahead lets the running sum yield starts: counts 2, 0, 1 become 0, 2, 2,
    // 3, the last being the total.
    ++cellStart_[cell + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  sorted_.resize(entries_.size());
  std::vector<uint32_t>& fill = cellOf_;  // reused: becomes each entry's place
  for (size_t i = 0; i < entries_.size(); ++i) fill[i] = cellStart_[fill[i]]++;
  for (size_t i = 0; i < entries_.size(); ++i) sorted_[fill[i]] = entries_[i];
  spots_.resize(sorted_.size());
  for (size_t k = 0; k < sorted_.size(); ++k) spots_[k] = {sorted_[k].position.x, sorted_[k].position.y, sorted_[k].radius};
  // The placing advanced every start to its cell's end: shift back.
  for (size_t c = cellStart_.size() - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
}

}  // namespace engine::nav
