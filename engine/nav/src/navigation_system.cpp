/*
 * Owns the navigation mesh, the route fields and the crowd of agents, and steps them once a frame.
 * A build first lets go of the old mesh, then collects the world's geometry, turns it into Detour
 * data and a mesh, and places the agents on it. Until a build succeeds, and after one that fails,
 * there is no mesh: point and path queries return nothing and the crowd stands still. findPath and
 * the crowd's step draw on the same field cache.
 */
#include "engine/nav/navigation_system.h"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>

#include "agent_crowd.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "nav_geometry.h"
#include "nav_mesh.h"
#include "nav_mesh_builder.h"
#include "path_field_cache.h"

namespace engine {
namespace {

constexpr uint64_t kSweepEveryFrames = 10;  // fields of goals given up soon go, even when goals change often

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// NaN and infinities fail the first test, and both bounds are inclusive. A slope of 95 against 0
// to 89 is logged and replaced by the default, while exactly 89 stays.
void checkSetting(float& value, float defaultValue, float lo, float hi, const char* name) {
  if (std::isfinite(value) && value >= lo && value <= hi) return;
  log::error(std::string("navigation: ") + name + " " + formatGeneral(value) + " is out of range; using " +
             formatGeneral(defaultValue));
  value = defaultValue;
}

// Each value is checked by itself, so one bad setting leaves the others as given. Radius and climb
// may be 0; the cell sizes and the agent's height may not.
NavMeshSettings checked(NavMeshSettings s) {
  const NavMeshSettings d;
  const float big = std::numeric_limits<float>::max();
  checkSetting(s.cellSize, d.cellSize, 0.01f, big, "cellSize");
  checkSetting(s.cellHeight, d.cellHeight, 0.01f, big, "cellHeight");
  checkSetting(s.agentRadius, d.agentRadius, 0.0f, big, "agentRadius");
  checkSetting(s.agentHeight, d.agentHeight, 0.01f, big, "agentHeight");
  checkSetting(s.agentMaxClimb, d.agentMaxClimb, 0.0f, big, "agentMaxClimb");
  checkSetting(s.agentMaxSlope, d.agentMaxSlope, 0.0f, 89.0f, "agentMaxSlope");
  return s;
}

std::string hexDigits(uint64_t v) {
  // Sixteen digits and the terminating null; 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

// Destroyed in reverse: agents' plans hold fields, and fields refer to the mesh.
struct NavigationSystem::Impl {
  NavMeshSettings settings;
  std::unique_ptr<nav::NavMesh> mesh;
  nav::PathFieldCache fields;
  nav::AgentCrowd crowd;
  uint64_t frames = 0;
  std::vector<nav::PolyIndex> corridor;  // for findPath
};

NavigationSystem::NavigationSystem(Engine& engine, NavMeshSettings settings)
    : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->settings = checked(settings);
  engine_.addSystem(this);
}

NavigationSystem::~NavigationSystem() {
  // Agents are released first, while the system is still registered and its state still exists.
  impl_->crowd.releaseAll();
  engine_.removeSystem(this);
}

NavigationSystem* NavigationSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<NavigationSystem>() : nullptr;
}

const NavMeshSettings& NavigationSystem::settings() const { return impl_->settings; }

bool NavigationSystem::build(World& world) {
  const auto started = std::chrono::steady_clock::now();
  // The order matters: agents' plans hold fields and fields hold a reference to the mesh, so the
  // mesh goes last. From here on the old mesh is gone, even if the build then fails.
  impl_->crowd.forgetMesh();
  impl_->fields.clear();
  impl_->mesh.reset();
  // Agents made before this system existed join now.
  for (Object* o : world.allObjects())
    for (NavAgent* a : o->getAll<NavAgent>())
      if (!a->system_) attach(*a);

  const nav::NavGeometry geometry = nav::collectGeometry(world);
  // A world without surfaces is no error: the build returns false and logs nothing.
  if (geometry.surfaces.empty()) return false;
  std::string error;
  nav::DetourData data = nav::buildDetourData(geometry, impl_->settings, error);
  // Taken before the data is moved into the mesh, which leaves `data` without its bytes.
  const uint64_t dataChecksum = data.bytes ? nav::checksum(data) : 0;
  if (data.bytes) impl_->mesh = nav::NavMesh::create(std::move(data), geometry, impl_->settings.cellHeight, error);
  // Covers both failures: no Detour data, or data that no mesh could be made from. Whichever stage
  // failed has had `error` to fill in.
  if (!impl_->mesh) {
    log::error("navigation mesh not built: " + error);
    return false;
  }
  impl_->crowd.placeAll(*impl_->mesh);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  log::info("navigation mesh: " + std::to_string(impl_->mesh->polyCount()) + " polygons from " +
            std::to_string(geometry.surfaces.size()) + " surfaces and " + std::to_string(geometry.obstacles.size()) +
            " obstacles in " + formatGeneral(ms) + " ms (data checksum " + hexDigits(dataChecksum) + ")");
  return true;
}

bool NavigationSystem::rebuild() { return build(engine_.world()); }

bool NavigationSystem::hasMesh() const { return impl_->mesh != nullptr; }

std::optional<Vec3> NavigationSystem::nearestPoint(const Vec3& point) const {
  // Tested before the mesh, so a bad point is logged even while no mesh is built.
  if (!isFinite(point)) {
    log::error("navigation: nearestPoint of a point that is not finite");
    return std::nullopt;
  }
  if (!impl_->mesh) return std::nullopt;
  const std::optional<nav::MeshPoint> on = impl_->mesh->nearest(point);
  return on ? std::optional<Vec3>(on->position) : std::nullopt;
}

std::optional<float> NavigationSystem::sampleHeight(const Vec3& point) const {
  if (!isFinite(point)) {
    log::error("navigation: sampleHeight of a point that is not finite");
    return std::nullopt;
  }
  return impl_->mesh ? impl_->mesh->heightUnder(point) : std::nullopt;
}

std::optional<NavPath> NavigationSystem::findPath(const Vec3& from, const Vec3& to) {
  if (!isFinite(from) || !isFinite(to)) {
    log::error("navigation: findPath between points that are not finite");
    return std::nullopt;
  }
  const nav::NavMesh* mesh = impl_->mesh.get();
  if (!mesh) return std::nullopt;
  const std::optional<nav::MeshPoint> start = mesh->nearest(from);
  std::optional<nav::MeshPoint> goal = mesh->nearest(to);
  if (!start || !goal) return std::nullopt;
  NavPath path;
  const int island = mesh->island(start->poly);
  // A goal on another island cannot be reached, so the route leads to a point on the start's own
  // island instead, and `complete` tells the caller that it stops short.
  if (mesh->island(goal->poly) != island) {
    goal = mesh->nearestOnIsland(to, island);
    path.complete = false;
  }
  // The field is searched from the middle of the goal's cell, but the exact goal goes to
  // routeCorners as well, so the route still ends at the point asked for.
  std::shared_ptr<nav::PathField> field = impl_->fields.fieldFor(*mesh, *goal);
  // A corridor passes through a polygon at most once, so a limit of polyCount never cuts it short.
  // The buffer is sized generously, then shrunk to the number of corners found.
  std::vector<nav::Corner> corners(mesh->polyCount() + 1);
  corners.resize(nav::routeCorners(*mesh, *field, *start, *goal, mesh->polyCount(), impl_->corridor, corners));
  // routeCorners need not give the start, so it is put in front. Within one polygon the path is
  // just two corners, the start and the goal.
  path.corners.push_back(start->position);
  for (const nav::Corner& c : corners) path.corners.push_back(c.position);
  return path;
}

void NavigationSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::Animation || !impl_->mesh) return;
  impl_->crowd.step(*impl_->mesh, impl_->fields, engine.clock().deltaTime);
  // Counts only frames that stepped the crowd, so the sweeps come after steps 10, 20 and so on.
  if (++impl_->frames % kSweepEveryFrames == 0) impl_->fields.sweep();
}

void NavigationSystem::sceneLoaded(Engine& engine) { build(engine.world()); }

void NavigationSystem::attach(NavAgent& agent) {
  impl_->crowd.add(agent);
  // This pointer marks the agent as joined; build() attaches only agents without one, so none is
  // added twice.
  agent.system_ = this;
}

void NavigationSystem::detach(NavAgent& agent) {
  impl_->crowd.remove(agent);
  agent.system_ = nullptr;
}

bool NavigationSystem::place(NavAgent& agent, const Vec3& point) {
  return impl_->mesh && agent.active() && impl_->crowd.place(agent, *impl_->mesh, point);
}

bool NavigationSystem::hasPath(const NavAgent& agent) const { return impl_->crowd.state(agent).field != nullptr; }

float NavigationSystem::remainingDistance(const NavAgent& agent) const {
  return nav::routeLength(impl_->crowd.state(agent));
}

}  // namespace engine
