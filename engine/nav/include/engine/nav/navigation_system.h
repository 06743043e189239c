#pragma once
// The navigation system: builds one navigation mesh from the scene's NavSurface and NavObstacle
// components when a scene has loaded (or on request), moves every NavAgent at
// FramePhase::Animation in game time, and answers queries on the mesh.
//
// Agents that share a destination share its route: routes come from one search per destination
// cell over the mesh's polygons, cached while agents use it; each frame an agent only steers
// towards its next turn and away from its neighbours, found on a grid.
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/nav/nav_path.h"
#include "engine/nav/nav_settings.h"

namespace engine {

class Engine;
class NavAgent;
class World;

class NavigationSystem : public System {
 public:
  // Adds itself to `engine` (or is made by Engine::emplaceSystem); destroy it before the engine.
  // Invalid settings are logged and replaced by the defaults.
  explicit NavigationSystem(Engine& engine, NavMeshSettings settings = {});
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // The running engine's; null when it has none.
  static NavigationSystem* current();

  const NavMeshSettings& settings() const;

  // Builds the mesh from the world's shown, enabled NavSurface and NavObstacle components and
  // puts every agent onto it. False, with no mesh, when there is no walkable ground (logged as an
  // error only when surfaces exist but give nothing walkable).
  bool build(World& world);
  // build() on the engine's world, e.g. after surfaces or obstacles changed.
  bool rebuild();
  bool hasMesh() const;

  // The walkable point nearest to `point`; none without a mesh.
  std::optional<Vec3> nearestPoint(const Vec3& point) const;
  // Height of the walkable ground at point.x, point.z nearest to point.y; none where there is no
  // walkable ground at that spot.
  std::optional<float> sampleHeight(const Vec3& point) const;
  // The route an agent at `from` would take to `to`; none without a mesh.
  std::optional<NavPath> findPath(const Vec3& from, const Vec3& to);

  void runPhase(FramePhase phase, Engine& engine) override;
  void sceneLoaded(Engine& engine) override;

 private:
  friend class NavAgent;
  struct Impl;

  // Agents reach the system through these.
  void attach(NavAgent& agent);
  void detach(NavAgent& agent);
  bool place(NavAgent& agent, const Vec3& point);
  bool hasPath(const NavAgent& agent) const;
  float remainingDistance(const NavAgent& agent) const;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
