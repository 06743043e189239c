// Balance: a player who keeps deploying a sensible mix in front of the castle against the enemy
// waves that the scene's wave spawner sends for the level.
// The early levels must be won; the late ones must not fall to the same plain play.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "battle_harness.h"

namespace {

using engine::Vec3;
using scenario::Battle;

// Long battles step in longer frames.
constexpr double kFrame = 1.0 / 20;

struct Outcome {
  bool won = false;
  bool lost = false;
  double seconds = 0;
  int deployed = 0;
  int killed = 0;
  float castleLeft = 0;
  float enemyCastleLeft = 0;
};

// The mix a thoughtful player keeps buying: a wall of infantry, archers behind, a heavy unit,
// and a wizard for the numbers. A type the player has not unlocked has no deploy button and is
// passed over, as the player would have to.
constexpr int kPlan[] = {0, 1, 2, 0, 3, 1, 7, 0, 6, 5, 9, 10};

enum class Army { fresh, everyTroop };  // only the free troop types, or every type bought

Outcome play(const std::string& level, double limit, Army army) {
  Battle b(level);
  if (army == Army::everyTroop) b.unlockEveryTroop();
  b.setFrame(kFrame);
  b.startBattle();
  const double started = engine::Time::time();
  b.run(0.5);
  std::vector<int> plan;
  for (int troop : kPlan)
    if (b.hasButton(troop)) plan.push_back(troop);
  EXPECT_FALSE(plan.empty());
  if (plan.empty()) return {};
  const float lanes[] = {-8, -4, 0, 4, 8};
  Outcome out;
  double clock = engine::Time::time() - started, nextDeploy = 0;
  size_t next = 0;
  const int maxFrames = static_cast<int>(limit / kFrame) + 20;
  for (int frame = 0; clock < limit && !game::Manager::victory && !game::Manager::gameOver; ++frame) {
    if (frame >= maxFrames) {
      ADD_FAILURE() << "level " << level << ": the battle clock stands still";
      break;
    }
    if (clock >= nextDeploy) {
      const int troop = plan[next % plan.size()];
      if (game::CharacterManager::gold >= b.army().troops[static_cast<size_t>(troop)].troopCosts) {
        b.deploy(troop, {-40, 0, lanes[static_cast<size_t>(out.deployed) % std::size(lanes)]});
        ++out.deployed;
        ++next;
      }
      nextDeploy = clock + 1;
    }
    b.step();
    clock = engine::Time::time() - started;
  }
  out.won = game::Manager::victory;
  out.lost = game::Manager::gameOver;
  out.seconds = b.manager().time;
  out.killed = game::Manager::enemiesKilled;
  out.castleLeft = b.manager().playerCastleStrength;
  out.enemyCastleLeft = b.manager().enemyCastleStrength;
  std::printf("level %s (%s): %s after %.0f s, %d deployed, %d killed, castle %.0f, enemy castle %.0f\n",
              level.c_str(), army == Army::fresh ? "free troops" : "every troop",
              out.won ? "won" : (out.lost ? "lost" : "undecided"), out.seconds, out.deployed, out.killed,
              out.castleLeft, out.enemyCastleLeft);
  return out;
}

// Figures at 20 frames a second: see the report of DISABLED_FiguresAcrossTheCampaign, run with
// --gtest_also_run_disabled_tests. A battle is chaotic, so a small change anywhere moves them by
// a few seconds.
// The free types alone win levels 1 to 13 (level 1 at about 120 s with the castle whole) and lose
// 17, 20 and 26; the whole list, spent in the same plain order, loses from 13 on.
TEST(Balance, TheFirstLevelIsWonBySensiblePlay) {
  const Outcome o = play("1", 300, Army::fresh);  // a new player has only the free troop types
  EXPECT_TRUE(o.won);
  EXPECT_GT(o.castleLeft, 600) << "with room to spare";
}

TEST(Balance, ALateLevelIsNotWonByTheSamePlainPlayEvenWithEveryTroop) {
  const Outcome o = play("20", 300, Army::everyTroop);
  EXPECT_FALSE(o.won);
}

// Prints the outcome across the campaign, for both armies; asserts nothing beyond the run itself.
TEST(Balance, DISABLED_FiguresAcrossTheCampaign) {
  for (const char* level : {"1", "2", "3", "4", "5", "7", "10", "13", "17", "20", "26"})
    for (Army army : {Army::fresh, Army::everyTroop}) play(level, 300, army);
}

}  // namespace
