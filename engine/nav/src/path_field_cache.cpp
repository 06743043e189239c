/*
 * Finds or makes the field for a goal's cell. The key joins polygon and cell, so storeys above
 * each other stay apart.
 */
#include "path_field_cache.h"

#include <cmath>

namespace engine::nav {

std::shared_ptr<PathField> PathFieldCache::fieldFor(const NavMesh& mesh, const MeshPoint& goal) {
  const Vec3 offset = goal.position - mesh.boundsMin();
  // Clamped because converting a negative float to unsigned is undefined. An offset of 5.3 gives
  // cell 2, whose middle is 5.0.
  const auto cellX = static_cast<uint64_t>(std::max(0.0f, std::floor(offset.x / kGoalCell)));
  const auto cellZ = static_cast<uint64_t>(std::max(0.0f, std::floor(offset.z / kGoalCell)));
  const uint64_t key = (static_cast<uint64_t>(goal.poly) << 40) ^ ((cellX & 0xfffff) << 20) ^ (cellZ & 0xfffff);
  std::shared_ptr<PathField>& field = fields_[key];
  if (!field) {
    const Vec3 middle = mesh.boundsMin() + Vec3((static_cast<float>(cellX) + 0.5f) * kGoalCell, offset.y,
                                                (static_cast<float>(cellZ) + 0.5f) * kGoalCell);
    // The cell's middle may lie outside the polygon, so it is pulled onto it.
    field = std::make_shared<PathField>(mesh, MeshPoint{mesh.closestOnPoly(goal.poly, middle), goal.poly});
  }
  return field;
}

void PathFieldCache::sweep() {
  // A count of 1 is the map's own reference.
  std::erase_if(fields_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine::nav
