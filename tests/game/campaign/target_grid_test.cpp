// The target grid against walking the candidate list: random fields where units appear, move,
// hide and go, with ties and targets at the keep distance. Any difference is a changed battle.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "campaign_test_support.h"
#include "engine/core/math.h"
#include "game/campaign/target_grid.h"

namespace {

using campaign_test::CampaignFixture;
using engine::Vec3;

// Supplies random points and two plain list walks that serve as the reference answers. Every later
// comparison rests on the walks and the grid being given the same list in the same order, because
// that order settles ties.
class TargetGridTest : public CampaignFixture {
 protected:
  // Positions on a half-metre lattice give exact ties; the rest are arbitrary.
  Vec3 randomPoint(std::mt19937& rng, float extent) {
    std::uniform_real_distribution<float> any(-extent, extent);
    // Whole numbers here are half metres: an extent of 6 draws -12 to 12, which halves to -6 to 6
    // in steps of 0.5. Halves are exact in a float, so two units can lie at precisely equal
    // distances.
    std::uniform_int_distribution<int> lattice(static_cast<int>(-extent * 2), static_cast<int>(extent * 2));
    if (rng() % 2) return {static_cast<float>(lattice(rng)) / 2, 0, static_cast<float>(lattice(rng)) / 2};
    // Three points in four lie at height zero, and the rest rise or sink by up to a tenth of the
    // extent, so distances are tested in three dimensions too.
    return {any(rng), rng() % 4 ? 0.0f : any(rng) / 10, any(rng)};
  }

  // The brute force answers the grid must give.
  static engine::Object* nearestByWalk(const std::vector<engine::Object*>& list, const Vec3& here) {
    engine::Object* best = nullptr;
    // Starting at infinity lets any finite distance win the first comparison, and an empty list
    // falls through to null.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (engine::Object* o : list)
      if (const float d = engine::distance(here, o->position()); d < bestDistance) {
        // The comparison is strict, so of two equally near candidates the earlier one in the list
        // stays chosen. The grid has to settle ties the same way.
        bestDistance = d;
        best = o;
      }
    return best;
  }
  static engine::Object* firstWithinByWalk(const std::vector<engine::Object*>& list, const Vec3& here, float r) {
    // List order decides here, not distance: the first candidate inside the radius is returned
    // even if a later one is nearer. A candidate at exactly r counts as inside.
    for (engine::Object* o : list)
      if (engine::distance(here, o->position()) <= r) return o;
    return nullptr;
  }
};

TEST_F(TargetGridTest, AnswersAsTheWalkDoesOnRandomFieldsAsUnitsComeMoveHideAndGo) {
  game::TargetGrid grid;  // rebuilt over fields of every size, as the game keeps its grids
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Seeds 3, 6, 9 and 12 get the crowded field, the others the spread one.
    const float extent = seed % 3 == 0 ? 6.0f : 60.0f;  // crowded and spread fields
    engine::Object* hidingParent = world().create("Hidden group");
    std::vector<game::Character*> enemies, knights;
    for (int round = 0; round < 25; ++round) {
      for (int i = 0; i < 12; ++i) {
        game::Character* e = makeUnit({.tag = "Enemy", .position = randomPoint(rng, extent)});
        // About one enemy in ten hangs under the shared parent, so it can vanish without its own
        // shown flag changing.
        if (rng() % 10 == 0) e->object().setParent(hidingParent, true);
        enemies.push_back(e);
      }
      if (knights.size() < 40)
        for (int i = 0; i < 4; ++i) knights.push_back(makeUnit({.tag = "Knight", .position = randomPoint(rng, extent * 1.5f)}));
      for (game::Character* e : enemies) {
        // Destroyed units stay in the vector, so each change first asks whether the unit is
        // removed. They also remain available below as held targets that are gone.
        if (!e->object().isRemoved() && rng() % 5 == 0) e->object().setPosition(randomPoint(rng, extent));
        if (!e->object().isRemoved() && rng() % 15 == 0) e->object().setShown(!e->object().shownSelf());
        if (!e->object().isRemoved() && rng() % 12 == 0) world().destroy(&e->object());
      }
      // The parent is hidden in rounds 0, 4, 8 and so on, and shown in the rounds between.
      hidingParent->setShown(round % 4 != 0);

      // The list is taken after all of this round's changes and feeds both the grid and the walks.
      const std::vector<engine::Object*> list = world().findAllWithTag("Enemy");
      grid.build(list);
      for (game::Character* k : knights) {
        const Vec3 here = k->object().position();
        ASSERT_EQ(grid.nearest(here), nearestByWalk(list, here));
        ASSERT_EQ(grid.firstWithin(here, 2), firstWithinByWalk(list, here, 2));
        // A held target near, far, hidden or gone; then both ways of choosing from the same state.
        const auto& pickFrom = enemies[rng() % enemies.size()];
        k->currentTarget = rng() % 3 ? &pickFrom->object() : nullptr;
        // The first search overwrites the target, so the held one is saved and put back before the
        // grid search. Otherwise the second search would start from the first one's answer.
        const engine::ObjectRef held = k->currentTarget;
        k->findCurrentTarget();
        const engine::Object* walked = k->currentTarget.get();
        k->currentTarget = held;
        k->findCurrentTargetIn(grid);
        ASSERT_EQ(k->currentTarget.get(), walked);
      }
    }
    // The unit vectors and the hiding parent belong to one pass of the seed loop, so no pointer
    // outlives the scene cleared here.
    world().clearScene();
  }
}

TEST_F(TargetGridTest, RetargetingEveryUnitMatchesThePlainScansOnBothSides) {
  std::mt19937 rng(7);
  std::vector<game::Character*> units;
  for (int i = 0; i < 300; ++i)
    units.push_back(makeUnit({.tag = i % 2 ? "Enemy" : "Knight", .position = randomPoint(rng, 25)}));
  // Later rounds reuse the grids kept from earlier ones, with fewer units and a side gone.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (game::Character* u : units)
      if (rng() % 2) u->currentTarget = &units[rng() % units.size()]->object();
    std::vector<engine::ObjectRef> held;
    for (game::Character* u : units) held.push_back(u->currentTarget);

    // This flag is static and selects the reference run. It is false again before any assertion
    // can leave the test early, so a failure does not carry it into other tests.
    game::Character::plainTargetScans = true;
    game::Character::retargetAll(world(), units.front());
    std::vector<const engine::Object*> walked;
    for (size_t i = 0; i < units.size(); ++i) {
      walked.push_back(units[i]->currentTarget.get());
      // Each unit gets its earlier target back, so both runs of retargetAll start from the same
      // state.
      units[i]->currentTarget = held[i];
    }
    game::Character::plainTargetScans = false;
    game::Character::retargetAll(world(), units.front());
    for (size_t i = 0; i < units.size(); ++i) ASSERT_EQ(units[i]->currentTarget.get(), walked[i]) << i;
    EXPECT_EQ(units.front()->currentTarget.get(), held.front().get()) << "the excepted unit keeps its target";

    // The first unit survives every round because it is the one passed to retargetAll as the
    // exception. At the end of round 1 all other knights go, which leaves round 2 with a single
    // knight against the remaining enemies.
    std::erase_if(units, [&](game::Character* u) {
      const bool goes = u != units.front() && (rng() % 3 == 0 || (round == 1 && u->object().compareTag("Knight")));
      if (goes) world().destroy(&u->object());
      return goes;
    });
  }
}

TEST_F(TargetGridTest, FieldsWithoutCandidatesOrWithPositionsBeyondReachAreAnsweredToo) {
  game::TargetGrid grid;
  grid.build({});
  EXPECT_EQ(grid.nearest({0, 0, 0}), nullptr);
  EXPECT_EQ(grid.firstWithin({0, 0, 0}, 2), nullptr);

  engine::Object* far = world().create("far");
  far->setPosition({1e6f, 0, -1e6f});
  engine::Object* near = world().create("near");
  near->setPosition({0, 0, 0});
  const std::vector<engine::Object*> two{far, near};
  grid.build(two);
  // The near object is about 500,000 away and the far one about 1.8 million, so the query is
  // answered across a huge, almost empty span.
  EXPECT_EQ(grid.nearest({-5e5f, 0, 3}), near);
  EXPECT_EQ(grid.nearest({2e6f, 0, -2e6f}), far) << "a query far outside the field";

  engine::Object* broken = world().create("broken");
  // One coordinate that is not a number is enough to make the whole grid unusable, even though the
  // other candidate has an ordinary position.
  broken->setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  const std::vector<engine::Object*> withNaN{near, broken};
  grid.build(withNaN);
  EXPECT_FALSE(grid.usable()) << "such a list is walked instead";
}

}  // namespace
