// One music player for the whole run.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/menus/music_player.h"
#include "game/menus/music_player_always_alive.h"
#include "menu_world.h"

namespace {

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template is kept apart from the scene's objects, so it is still there to copy after
    // clearScene().
    music = w.world().makeTemplateRoot("MusicPlayer");
    music->add<engine::AudioSource>();
    music->add<game::musicPlayer>();
  }
  // A scene with a creator of the music player, then a load that clears it.
  void enterScene() {
    engine::Object* creator = w.object("Music");
    // Hidden while the component is added and given its template; otherwise its first moment would
    // run at once, with musicPlayerObject still empty.
    creator->setShown(false);
    creator->add<game::musicPlayerAlwaysAlive>()->musicPlayerObject = music;
    creator->setShown(true);
    w.frames(1);
  }
  size_t players() {
    size_t n = 0;
    // Counts by the running player's name, which differs from the template's "MusicPlayer", so the
    // template is left out.
    for (engine::Object* o : w.world().allObjects()) n += o->name() == "musicPlayerStatic";
    return n;
  }
  menus_test::MenuWorld w;
  engine::Object* music = nullptr;
};

TEST_F(Music, EnteringItsSceneTwiceKeepsExactlyOnePlayerThroughLoads) {
  enterScene();
  // Stands for a scene load. The player has to survive it, and the second creator must find
  // initFirstInstance set and make none.
  w.world().clearScene();
  enterScene();
  w.world().clearScene();
  EXPECT_EQ(players(), 1u);
  EXPECT_TRUE(game::musicPlayerAlwaysAlive::initFirstInstance);
}

TEST_F(Music, WithoutATemplateNoPlayerIsMadeAndALaterSceneMayMakeIt) {
  // Added to a shown object, so it runs before a template can be given. The flag has to stay
  // false, or the later scene could not make the player.
  w.object("Music")->add<game::musicPlayerAlwaysAlive>();
  EXPECT_FALSE(game::musicPlayerAlwaysAlive::initFirstInstance);
  enterScene();
  EXPECT_EQ(players(), 1u);
}

TEST_F(Music, ASwitchedOffSourceIsOnAgainTheNextFrame) {
  enterScene();
  engine::AudioSource* source = w.world().findByName("musicPlayerStatic")->get<engine::AudioSource>();
  source->setEnabled(false);
  w.frames(1);
  EXPECT_TRUE(source->enabled());
}

}  // namespace
