#pragma once
// Shared route fields, one per goal cell: agents whose goals fall in the same cell of the same
// polygon share one search. A field lives while an agent holds it and until the next sweep.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "path_field.h"

namespace engine::nav {

class PathFieldCache {
 public:
  static constexpr float kGoalCell = 2.0f;  // [m]

  // The field for the cell that holds `goal`, searched from the middle of that cell in the goal's
  // polygon, so that it does not depend on which agent asked first.
  std::shared_ptr<PathField> fieldFor(const NavMesh& mesh, const MeshPoint& goal);
  // Forgets the fields that nobody holds any more.
  void sweep();
  void clear() { fields_.clear(); }
  size_t size() const { return fields_.size(); }

 private:
  std::unordered_map<uint64_t, std::shared_ptr<PathField>> fields_;
};

}  // namespace engine::nav
