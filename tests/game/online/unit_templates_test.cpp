// The shipped online unit and effect templates: each troop a Unit with the castle's four tags and
// colours, a health bar under its canvas, no campaign behaviour left over from the model it shares
// with the campaign, and every template the battle creates over the network declared by its scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/scene_files.h"
#include "engine/fx/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/campaign/archer.h"
#include "game/campaign/character.h"
#include "game/campaign/delete_particles.h"
#include "game/campaign/team_colours.h"
#include "game/online/archer.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/multiplayer_delete.h"
#include "game/online/unit.h"
#include "modules.h"

namespace {

// Loads the shipped "Online castle" template from the asset files and checks everything reachable
// from it: its troops, its skeleton, and the effects that these and the castle create. SetUp
// prepares the component types, asset roots and template source before it looks the castle up,
// since the lookup depends on them. Both tests then start from unitTemplates(). Errors logged on
// the way are gathered in errors_, which the first test expects to be empty at its end.
class OnlineUnitTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    app::registerAllComponents();
    engine::Assets::setRoots({std::string(BM_SOURCE_DIR) + "/assets", std::string(BM_BINARY_DIR) + "/assets"});
    engine_.world().setTemplateSource(&files_);
    // The sink goes in before the first template lookup, so errors from loading the castle are
    // caught too. It captures this, so TearDown must put the previous sink back before the fixture
    // goes.
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors_ += std::string(line) + "\n";
    });
    castleTemplate_ = engine_.world().findTemplate("Online castle");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use castle_
    // without checking it again.
    ASSERT_TRUE(castleTemplate_);
    castle_ = castleTemplate_->get<game::CastleMultiplayer>();
    ASSERT_TRUE(castle_);
  }
  void TearDown() override { engine::log::setSink(std::move(previous_)); }

  // The skeleton is listed with the troops because it must meet the same rules as a unit. Entries
  // can be null when a template reference is empty.
  std::vector<const engine::Object*> unitTemplates() const {
    std::vector<const engine::Object*> out;
    for (const game::Troop& t : castle_->troops) out.push_back(t.deployableTroops.get());
    out.push_back(castle_->skeleton.get());
    return out;
  }
  // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and
  // the calling test goes on with its next check.
  static void expectSelfRemovingEffect(const engine::Object* effect) {
    ASSERT_TRUE(effect);
    SCOPED_TRACE(effect->name());
    const auto* removal = effect->get<game::MultiplayerDelete>();
    ASSERT_TRUE(removal);
    EXPECT_GT(removal->lifetime, 0);
    EXPECT_EQ(effect->get<game::DeleteParticles>(), nullptr) << "removed over the network, not here";
  }

  // Declared before engine_ so that it is destroyed after it: the world is given a pointer to this
  // object.
  engine::SceneFiles files_;
  engine::Engine engine_;
  std::string errors_;
  engine::log::Sink previous_;
  engine::Object* castleTemplate_ = nullptr;
  game::CastleMultiplayer* castle_ = nullptr;
};

TEST_F(OnlineUnitTemplates, EveryTroopIsAUnitWithTheCastlesTagsAndColoursAndABarUnderItsCanvas) {
  // A set drops duplicates, so if two of the four tags were equal its size would be 3.
  const std::set<std::string> tags{castle_->clientCastle, castle_->masterClientCastle, castle_->clientUnit,
                                   castle_->masterClientUnit};
  EXPECT_EQ(tags.size(), 4u) << "four distinct tags";
  EXPECT_EQ(tags.count(""), 0u);

  std::set<std::string> types;
  bool anArcher = false;
  bool aWizard = false;
  for (const engine::Object* t : unitTemplates()) {
    ASSERT_TRUE(t);
    SCOPED_TRACE(t->name());
    const auto* unit = t->get<game::Unit>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(t->get<game::Character>(), nullptr) << "the campaign's unit is gone";
    // game::archer and game::Archer are different types that differ only in case. This one must be
    // absent, while the other marks the online archers below.
    EXPECT_EQ(t->get<game::archer>(), nullptr);
    EXPECT_EQ(t->get<game::TeamColours>(), nullptr) << "the health bar's colour tells the sides";
    EXPECT_EQ(unit->clientCastle, castle_->clientCastle);
    EXPECT_EQ(unit->masterClientCastle, castle_->masterClientCastle);
    EXPECT_EQ(unit->clientUnit, castle_->clientUnit);
    EXPECT_EQ(unit->masterClientUnit, castle_->masterClientUnit);
    EXPECT_EQ(unit->clientColor, castle_->clientColor);
    EXPECT_EQ(unit->masterClientColor, castle_->masterClientColor);
    EXPECT_GT(unit->health, 0);
    EXPECT_GT(unit->damage, 0);
    EXPECT_GT(unit->castleStoppingDistance, 0);
    EXPECT_FALSE(unit->unitType.empty());
    EXPECT_TRUE(unit->selectedObject);
    expectSelfRemovingEffect(unit->dieEffect.get());

    // The object turned toward the camera is the bar's canvas, three levels up, not the unit.
    ASSERT_TRUE(unit->healthBar);
    const engine::Object* up = &unit->healthBar->object();
    // Stops early if the chain of parents ends, and the ASSERT after it then reports a bar that
    // hangs too high.
    for (int level = 0; level < 3 && up; ++level) up = up->parent();
    ASSERT_TRUE(up);
    EXPECT_NE(up, t);
    EXPECT_TRUE(up->get<engine::ui::Canvas>());
    EXPECT_EQ(up->get<game::FaceCamera>(), nullptr) << "the unit turns its bar itself";
    EXPECT_NE(unit->healthBar->fillMethod, engine::ui::FillMethod::None);

    // The skeleton is left out, so the minimum of six below is met by deployable troops alone.
    // Troops that share a unitType count once.
    if (t != castle_->skeleton.get()) types.insert(unit->unitType);
    anArcher = anArcher || t->get<game::Archer>();
    if (unit->wizard) {
      aWizard = true;
      EXPECT_TRUE(unit->spawnEffect);
      EXPECT_GT(unit->skeletonCount, 0);
      EXPECT_GT(unit->skeletonDelay, 0);
    }
    if (const auto* bow = t->get<game::Archer>()) {
      EXPECT_TRUE(bow->arrow && bow->arrowSpawner && bow->animationArrow);
    }
  }
  EXPECT_GE(types.size(), 6u) << "at least six troop types";
  EXPECT_TRUE(anArcher);
  EXPECT_TRUE(aWizard);
  expectSelfRemovingEffect(castle_->spawnEffect.get());
  expectSelfRemovingEffect(castle_->bombExplosion.get());
  // Checked last, so that it covers errors from SetUp as well as from the lookups in this test.
  EXPECT_EQ(errors_, "");
}

TEST_F(OnlineUnitTemplates, TheBattleSceneDeclaresEveryTemplateItCreatesOverTheNetwork) {
  engine::Value scene;
  std::string error;
  ASSERT_TRUE(engine::readJsonFile(std::string(BM_SOURCE_DIR) + "/assets/scenes/Online battle.json", scene, error)) << error;
  const engine::Value* list = scene.find("networkedTemplates");
  ASSERT_TRUE(list && list->isArray());
  std::set<std::string> declared;
  // As a set this gives a count of 0 or 1, so a name listed twice in the scene goes unnoticed.
  for (const engine::Value& v : list->items()) declared.insert(v.asString());

  std::vector<const engine::Object*> created = unitTemplates();
  // Loops over a fresh list, because adding to created while looping over it could invalidate the
  // iterators.
  for (const engine::Object* t : unitTemplates()) created.push_back(t->get<game::Unit>()->dieEffect.get());
  created.push_back(castle_->spawnEffect.get());
  created.push_back(castle_->bombExplosion.get());
  created.push_back(castleTemplate_);
  for (const engine::Object* t : created) {
    ASSERT_TRUE(t);
    // The check runs one way: each created template must be declared, but a declared name that is
    // not in created passes.
    EXPECT_EQ(declared.count(t->name()), 1u) << t->name();
  }
}

}  // namespace
