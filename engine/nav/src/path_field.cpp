/*
 * Searches outwards from the goal and keeps its state, so a later call to reach() carries on where
 * the last one stopped. Each polygon reached remembers its neighbour towards the goal; following
 * these links gives the corridor, which routeCorners pulls into straight legs.
 */
#include "path_field.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace engine::nav {

PathField::PathField(const NavMesh& mesh, const MeshPoint& goal)
    : mesh_(mesh),
      goal_(goal),
      cost_(mesh.polyCount(), std::numeric_limits<float>::infinity()),
      next_(mesh.polyCount(), kNoPoly),
      settled_(mesh.polyCount(), false) {
  cost_[goal.poly] = 0;
  open_.emplace_back(0.0f, goal.poly);
}

Vec3 PathField::entry(PolyIndex poly) const {
  if (poly == goal_.poly) return goal_.position;
  for (const PolyLink& link : mesh_.links(poly))
    if (link.neighbour == next_[poly]) return link.edgeMiddle;
  return goal_.position;  // not reached: no better guess
}

bool PathField::reach(PolyIndex poly) {
  const auto later = std::greater<std::pair<float, PolyIndex>>();
  while (!settled_[poly] && !open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), later);
    const auto [cost, p] = open_.back();
    open_.pop_back();
    // A cheaper way to a polygon pushes a second entry instead of changing the first; the outdated
    // one is dropped here.
    if (settled_[p] || cost > cost_[p]) continue;
    settled_[p] = true;
    const Vec3 at = entry(p);
    for (const PolyLink& link : mesh_.links(p)) {
      const PolyIndex n = link.neighbour;
      // Costs run between edge middles: 3 m from the goal to the first edge and 4 m on to the next
      // make 3, then 7.
      const float c = cost + glm::distance(at, link.edgeMiddle);
      if (settled_[n] || c >= cost_[n]) continue;
      cost_[n] = c;
      next_[n] = p;
      open_.emplace_back(c, n);
      std::push_heap(open_.begin(), open_.end(), later);
    }
  }
  return settled_[poly];
}

void PathField::corridor(PolyIndex poly, size_t maxLength, std::vector<PolyIndex>& out) const {
  out.clear();
  // The goal's link is kNoPoly, which ends the walk.
  for (PolyIndex p = poly; p != kNoPoly && out.size() < maxLength; p = next_[p]) out.push_back(p);
}

size_t routeCorners(const NavMesh& mesh, PathField& field, const MeshPoint& from, const MeshPoint& goal,
                    size_t maxCorridor, std::vector<PolyIndex>& corridor, std::span<Corner> out) {
  if (out.empty()) return 0;
  // Polygons are convex: inside the goal's polygon the goal is straight ahead.
  if (from.poly == goal.poly) {
    out[0] = Corner{goal.position, goal.poly, true};
    return 1;
  }
  if (!field.reach(from.poly)) return 0;
  field.corridor(from.poly, maxCorridor, corridor);
  // `maxCorridor` must be at least 1, or there is no last polygon to read. A corridor cut short
  // aims for its last polygon's exit edge, so no corner may count as the end.
  const bool whole = corridor.back() == goal.poly;
  const size_t n =
      mesh.straightPath(from.position, whole ? goal.position : field.entry(corridor.back()), corridor, out);
  if (!whole)
    for (size_t i = 0; i < n; ++i) out[i].end = false;
  return n;
}

}  // namespace engine::nav
