// Our navigation-mesh queries against Detour's own on the shipped scenes' meshes: the same polygons
// and the same points, for random points and for the points where ties are decided (corners, edge
// middles). Detour's library is the reference only where it is built without fused multiply-adds.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "mesh_queries.h"
#include "nav_geometry.h"
#include "nav_mesh_builder.h"
#include "session.h"

namespace {

using engine::Vec3;
using engine::nav::kNoPoly;
using engine::nav::MeshQueries;
using engine::nav::PolyIndex;

// Running score of one test's comparisons. GoogleTest builds a fresh fixture for each test, so the
// counts start from zero every time, and TearDown prints them.
struct Tally {
  size_t compared = 0;
  size_t identical = 0;
  float worst = 0;

  // Values agree within a hundredth of a millimetre; bit-identical ones are counted.
  void values(const float* ours, const float* theirs, int n, const std::string& what) {
    // Counts one per call, not per float: a position adds one however many of its coordinates
    // differ.
    ++compared;
    // Compares bits, not values: 0.0 against -0.0 isn't counted as identical, but goes on to the
    // loop and passes there with a difference of 0.
    if (std::memcmp(ours, theirs, static_cast<size_t>(n) * sizeof(float)) == 0) {
      ++identical;
      return;
    }
    for (int i = 0; i < n; ++i) {
      const float d = std::abs(ours[i] - theirs[i]);
      worst = std::max(worst, d);
      EXPECT_LT(d, 1e-5f) << what << ": " << ours[i] << " against " << theirs[i];
    }
  }
  // Reads x, y and z through the address of x, so Vec3 has to keep them as three adjacent floats
  // in that order.
  void position(const Vec3& ours, const float* theirs, const std::string& what) { values(&ours.x, theirs, 3, what); }
};

// Loads the scene named by the parameter, builds one Detour tile from its geometry and sets up
// both query objects on that same tile. A difference in the results therefore comes from the
// queries, not from the mesh.
class NavQueriesTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A skip or a failed ASSERT leaves this early and the test body doesn't run, but TearDown still
  // does, so the pointers start as null and TearDown has to cope with a half-built fixture.
  void SetUp() override {
#if !defined(__x86_64__)
    GTEST_SKIP() << "Detour's library here fuses multiply-adds: it is no reference";
#endif
    app::Options options;
    options.prefsPath = (std::filesystem::path(::testing::TempDir()) / "nav_queries.sqlite").string();
    session_ = std::make_unique<app::Session>(options, true);
    engine::Engine::Scope scope(session_->engine());
    ASSERT_TRUE(session_->engine().loadSceneNow(GetParam()));
    const engine::nav::NavGeometry geometry = engine::nav::collectGeometry(session_->engine().world());
    std::string error;
    data_ = engine::nav::buildDetourData(geometry, engine::NavMeshSettings{}, error);
    ASSERT_TRUE(data_.bytes) << error;
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    // Flag 0 leaves out DT_TILE_FREE_DATA, so Detour doesn't free the buffer. The mesh points into
    // data_, which has to stay alive and unmoved until the mesh is freed.
    ASSERT_TRUE(dtStatusSucceed(mesh_->init(data_.bytes.get(), data_.size, 0)));  // the data stays ours
    ASSERT_TRUE(dtStatusSucceed(query_->init(mesh_, 256)));
    // The cast picks the public const overload of getTile; on a non-const mesh the call would
    // resolve to Detour's private one and not compile. This form of init makes a single-tile mesh,
    // so tile 0 is the whole of it.
    tile_ = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    base_ = mesh_->getPolyRefBase(tile_);
    ours_.emplace(*tile_);
  }

  // Detour's two free functions accept null, so this also works after a skip. The query goes
  // before the mesh it refers to, and the mesh before data_, which is released later with the
  // fixture.
  void TearDown() override {
    if (tally_.compared)
      std::printf("%zu of %zu values bit-identical to Detour's; the largest difference %g m\n", tally_.identical,
                  tally_.compared, static_cast<double>(tally_.worst));
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    if (session_) std::filesystem::remove(std::filesystem::path(::testing::TempDir()) / "nav_queries.sqlite");
  }

  // The low bits of a Detour reference hold the polygon's index and base_ has them zero, so OR
  // gives the reference: polygon 5 becomes base_ | 5.
  dtPolyRef ref(PolyIndex poly) const { return base_ | poly; }
  // XOR removes the tile and salt bits again, turning base_ | 5 back into 5. Reference 0 is
  // Detour's "no polygon" and has to become kNoPoly before the XOR could make an index of it.
  PolyIndex index(dtPolyRef r) const { return r ? static_cast<PolyIndex>(r ^ base_) : kNoPoly; }
  int polyCount() const { return tile_->header->polyCount; }
  Vec3 lo() const { return {tile_->header->bmin[0], tile_->header->bmin[1], tile_->header->bmin[2]}; }
  Vec3 hi() const { return {tile_->header->bmax[0], tile_->header->bmax[1], tile_->header->bmax[2]}; }

  // Random points over the mesh's bounds and a little beyond, then every polygon corner and edge
  // middle, on the mesh and a little off it: where nearest edges tie.
  std::vector<Vec3> probePoints(size_t randomCount) {
    std::vector<Vec3> points;
    std::uniform_real_distribution<float> x(lo().x - 3, hi().x + 3), y(lo().y - 1, hi().y + 1), z(lo().z - 3, hi().z + 3);
    for (size_t i = 0; i < randomCount; ++i) points.emplace_back(x(random_), y(random_), z(random_));
    // Each polygon corner adds six points, the corner and the middle of the edge after it, each at
    // three offsets, so a quad adds 24. Corners shared by several polygons come up once for each
    // of them.
    for (int p = 0; p < polyCount(); ++p) {
      const dtPoly& poly = tile_->polys[p];
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* a = &tile_->verts[poly.verts[k] * 3];
        // The modulo closes the outline: the last corner's edge runs back to the first.
        const float* b = &tile_->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        const Vec3 corner(a[0], a[1], a[2]);
        const Vec3 middle = (corner + Vec3(b[0], b[1], b[2])) * 0.5f;
        for (const Vec3& offset : {Vec3(0, 0, 0), Vec3(0.3f, 0.5f, -0.2f), Vec3(-1.5f, -0.2f, 1.1f)}) {
          points.push_back(corner + offset);
          points.push_back(middle + offset);
        }
      }
    }
    return points;
  }

  // Snaps a point to Detour's nearest polygon within 50 m along each axis. When none is found poly
  // becomes kNoPoly and the returned position means nothing, so check poly before using it.
  Vec3 onMesh(const Vec3& p, PolyIndex& poly) {
    const float half[3] = {50, 50, 50};
    dtPolyRef r = 0;
    float at[3];
    query_->findNearestPoly(&p.x, half, &filter_, &r, at);
    poly = index(r);
    return {at[0], at[1], at[2]};
  }

  std::unique_ptr<app::Session> session_;
  engine::nav::DetourData data_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  const dtMeshTile* tile_ = nullptr;
  dtPolyRef base_ = 0;
  dtQueryFilter filter_;
  std::optional<MeshQueries> ours_;
  // The fixed seed gives every test the same random sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random_{20261224};
  Tally tally_;
};

TEST_P(NavQueriesTest, HeightsAndClosestPointsOfAPolygonAreDetours) {
  std::uniform_int_distribution<int> anyPoly(0, polyCount() - 1);
  for (const Vec3& p : probePoints(4000)) {
    // A polygon at random, and the polygon under the point when there is one.
    PolyIndex under = kNoPoly;
    onMesh(p, under);
    // The random polygon mostly lies away from the point and tests the clamping to its border; the
    // one found for the point tests the case of standing over it.
    for (const PolyIndex poly : {static_cast<PolyIndex>(anyPoly(random_)), under}) {
      float h = 0;
      // Detour reports failure when the point isn't over the polygon in plan view; our empty
      // optional has to mean the same.
      const bool over = dtStatusSucceed(query_->getPolyHeight(ref(poly), &p.x, &h));
      const std::optional<float> height = ours_->polyHeight(poly, p);
      ASSERT_EQ(height.has_value(), over) << "polygon " << poly;
      if (over) tally_.values(&*height, &h, 1, "height");

      float closest[3];
      bool theirsOver = false, oursOver = false;
      query_->closestPointOnPoly(ref(poly), &p.x, closest, &theirsOver);
      const Vec3 ours = ours_->closestOnPoly(poly, p, &oursOver);
      EXPECT_EQ(oursOver, theirsOver);
      tally_.position(ours, closest, "closest point");
    }
  }
}

TEST_P(NavQueriesTest, PolygonsInABoxAndTheNearestAreDetours) {
  std::uniform_real_distribution<float> flat(0.01f, 6.0f), tall(0.1f, 8.0f);
  std::vector<PolyIndex> ours;
  for (const Vec3& p : probePoints(4000)) {
    const Vec3 half(flat(random_), tall(random_), flat(random_));
    dtPolyRef found[256];
    int count = 0;
    query_->queryPolygons(&p.x, &half.x, &filter_, found, &count, 256);
    ours_->polygonsInBox(p, half, ours);
    ASSERT_EQ(ours.size(), static_cast<size_t>(count));
    // The order has to match too, not just the set: among equally near polygons, the order of
    // visiting can decide which one wins.
    for (int i = 0; i < count; ++i) EXPECT_EQ(ours[static_cast<size_t>(i)], index(found[i]));

    dtPolyRef nearest = 0;
    float at[3];
    query_->findNearestPoly(&p.x, &half.x, &filter_, &nearest, at);
    const std::optional<engine::nav::MeshPoint> mine = ours_->nearestInBox(p, half);
    // Small boxes often hold no polygon. Detour then leaves the reference at 0 and ours has to
    // return nothing, which leaves no point to compare.
    ASSERT_EQ(mine.has_value(), nearest != 0);
    if (!mine) continue;
    EXPECT_EQ(mine->poly, index(nearest));
    tally_.position(mine->position, at, "nearest point");
  }
}

TEST_P(NavQueriesTest, StepsAlongTheSurfaceAreDetours) {
  std::uniform_real_distribution<float> angle(0, 6.2831853f), length(0, 4);
  for (const Vec3& p : probePoints(4000)) {
    PolyIndex poly = kNoPoly;
    const Vec3 from = onMesh(p, poly);
    ASSERT_NE(poly, kNoPoly);
    const float a = angle(random_), l = length(random_);
    // A step of up to 4 m in a random direction, aimed 0.1 m above the start, so the target is
    // generally off the surface and often past the mesh's border.
    const Vec3 to = from + Vec3(std::cos(a) * l, 0.1f, std::sin(a) * l);
    float result[3];
    dtPolyRef visited[64];
    int count = 0;
    ASSERT_TRUE(dtStatusSucceed(
        query_->moveAlongSurface(ref(poly), &from.x, &to.x, &filter_, result, visited, &count, 64)));
    const engine::nav::MeshPoint moved = ours_->moveAlong({from, poly}, to);
    ASSERT_GT(count, 0);
    // Detour lists the polygons in the order it crossed them, so the last one is where the step
    // ended.
    EXPECT_EQ(moved.poly, index(visited[count - 1]));
    tally_.position(moved.position, result, "step");
  }
}

TEST_P(NavQueriesTest, StringPulledPathsAreDetours) {
  std::vector<engine::nav::PathPoint> ours;
  const std::vector<Vec3> points = probePoints(1500);
  // Takes the points in separate pairs. The first 750 pairs are random; after them each pair is a
  // corner and the middle of its own edge with the same offset, which gives very short paths.
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    PolyIndex startPoly = kNoPoly, endPoly = kNoPoly;
    const Vec3 start = onMesh(points[i], startPoly), end = onMesh(points[i + 1], endPoly);
    dtPolyRef corridor[256];
    int length = 0;
    // Both sides get Detour's corridor, so only the string pulling is compared, not the search for
    // the corridor.
    query_->findPath(ref(startPoly), ref(endPoly), &start.x, &end.x, &filter_, corridor, &length, 256);
    ASSERT_GT(length, 0);
    std::vector<PolyIndex> polys;
    for (int k = 0; k < length; ++k) polys.push_back(index(corridor[k]));
    // Room for 4 corners cuts longer paths short and checks that both stop at the same corner. The
    // larger limit can't exceed the 64 entries of the arrays below.
    for (const int max : {4, 64}) {
      float path[64 * 3];
      unsigned char flags[64];
      dtPolyRef refs[64];
      int count = 0;
      query_->findStraightPath(&start.x, &end.x, corridor, length, path, flags, refs, &count, max);
      ours_->straightPath(start, end, polys, static_cast<size_t>(max), ours);
      ASSERT_EQ(ours.size(), static_cast<size_t>(count));
      for (int k = 0; k < count; ++k) {
        const engine::nav::PathPoint& c = ours[static_cast<size_t>(k)];
        EXPECT_EQ(c.end, (flags[k] & DT_STRAIGHTPATH_END) != 0);
        // Detour gives the end point reference 0, so ours has to carry kNoPoly there.
        EXPECT_EQ(c.poly, index(refs[k]));
        tally_.position(c.position, &path[k * 3], "corner");
      }
    }
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so the space in "Online
// battle" has to go. A further scene needs its own branch here, as duplicate names are refused.
INSTANTIATE_TEST_SUITE_P(ShippedScenes, NavQueriesTest, ::testing::Values("scene1", "Online battle"),
                         [](const ::testing::TestParamInfo<std::string>& scene) {
                           return scene.param == "scene1" ? "Campaign" : "OnlineBattle";
                         });

}  // namespace
