/*
 * Checks that FadeOut waits for its delay, then scales the alpha of its own mesh and a child's
 * down to zero in game time.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "game/campaign/fade_out.h"

using namespace engine;

TEST(FadeOutTest, MeshesUnderTheObjectFadeFromTheirOwnAlphaInGameTime) {
  Engine engine;
  Object* piece = engine.world().create("Piece");
  auto* solid = piece->add<MeshRenderer>();
  auto* glass = engine.world().create("Glass", piece)->add<MeshRenderer>();
  glass->setColor({1, 1, 1, 0.5f});
  auto* fade = piece->add<game::FadeOut>();
  fade->delay = 1;
  fade->duration = 2;
  const auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.step(1.0 / 60);
  };
  run(1);
  EXPECT_NEAR(solid->color().a, 1, 0.02f) << "nothing before the delay";
  run(1);
  // One of the two fading seconds has passed, so each alpha is halved: 1 to 0.5, and 0.5 to 0.25.
  EXPECT_NEAR(solid->color().a, 0.5f, 0.02f);
  EXPECT_NEAR(glass->color().a, 0.25f, 0.02f) << "each from its own alpha";
  Time::setTimeScale(0);
  run(5);
  EXPECT_NEAR(solid->color().a, 0.5f, 0.02f) << "stands still with the game";
  Time::setTimeScale(1);
  run(1.5);
  // At 3.5 s of game time the fade, due to end at 3, must rest at exactly zero.
  EXPECT_FLOAT_EQ(solid->color().a, 0);
  EXPECT_FLOAT_EQ(glass->color().a, 0);
}
