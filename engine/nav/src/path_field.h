#pragma once
// Routes to one goal from anywhere on its island: a Dijkstra search over the mesh's polygons that
// starts at the goal and runs only as far as the agents asking need, so a near goal costs little
// and a goal shared by a whole army is searched once.
#include <span>
#include <utility>
#include <vector>

#include "nav_mesh.h"

namespace engine::nav {

class PathField {
 public:
  PathField(const NavMesh& mesh, const MeshPoint& goal);

  const MeshPoint& goal() const { return goal_; }
  // Extends the search until `poly` is settled; false when the goal cannot be reached from it.
  bool reach(PolyIndex poly);
  // The polygons from `poly` (reached) towards the goal, at most `maxLength` of them.
  void corridor(PolyIndex poly, size_t maxLength, std::vector<PolyIndex>& out) const;
  // Where the search entered a reached polygon: the middle of its edge towards the goal (the goal
  // itself in the goal's polygon), and the route length from there.
  Vec3 entry(PolyIndex poly) const;
  float cost(PolyIndex poly) const { return cost_[poly]; }

 private:
  const NavMesh& mesh_;
  MeshPoint goal_;
  // Eight bytes and a bit per polygon: a field is held by every agent with a goal of its own.
  std::vector<float> cost_;
  std::vector<PolyIndex> next_;  // towards the goal; kNoPoly at the goal
  std::vector<bool> settled_;
  std::vector<std::pair<float, PolyIndex>> open_;  // a min-heap on cost, stale entries skipped
};

// The corners of the route from `from` to `goal` (the exact point in the field's goal polygon),
// at most out.size(), following at most `maxCorridor` polygons; only the goal is marked as the
// end. Returns how many; 0 when `from` cannot reach the goal.
size_t routeCorners(const NavMesh& mesh, PathField& field, const MeshPoint& from, const MeshPoint& goal,
                    size_t maxCorridor, std::vector<PolyIndex>& corridor, std::span<Corner> out);

}  // namespace engine::nav
