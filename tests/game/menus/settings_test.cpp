/*
 * Runs the settings component against a full set of drop-downs and sliders and checks that three
 * things agree: the stored preferences, the values in force in the engine, and what the controls
 * show. The fixture builds the scene with the controls bound to operations, startMenu() adds the
 * component and steps one frame so that it starts, and nextBattle() does both again on the same
 * store. Preferences that a start should read must be written before it. Quality, volume, time
 * scale and the current store belong to the whole process, so the fixture sets them before each
 * test.
 */
#include "game/menus/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/log.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_components.h"
#include "game/controls/cam_controller.h"
#include "game/controls/mobile.h"
#include "game/controls/register_control_components.h"
#include "game/core/preference_keys.h"
#include "game/menus/menu_manager.h"
#include "game/menus/register_menu_components.h"

namespace {

using engine::QualitySettings;
namespace keys = game::keys;

// The settings menu as a scene lays it out: every control bound to its operation, so that code
// setting a control runs the operation as in the game.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : prefs_(engine::PreferenceStore::inMemory()) {
    engine::registerUiComponents();
    game::registerControlComponents();
    game::registerMenuComponents();
    // Made current before any component exists, because the components are not handed a store and
    // have to find it through this pointer.
    engine::PreferenceStore::setCurrent(prefs_.get());
    QualitySettings::setLevel(QualitySettings::defaultLevel());
    engine::AudioListener::setVolume(1);
    engine::Time::setTimeScale(1);
    buildScene();
  }
  ~SettingsTest() override {
    // The objects go while the store is still current; the pointer is then cleared before prefs_
    // is destroyed.
    engine_.world().clearScene();
    engine::PreferenceStore::setCurrent(nullptr);
    QualitySettings::setLevel(QualitySettings::defaultLevel());
    engine::AudioListener::setVolume(1);
  }

  engine::World& world() { return engine_.world(); }
  engine::PreferenceStore& prefs() { return *prefs_; }
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) engine_.step(1.0 / 60);
  }

  void buildScene() {
    root_ = world().create("Settings");
    content_ = world().create("Settings menu content", root_);
    for (const char* name : {"General panel", "Music panel", "Lighting panel", "Camera panel"})
      world().create(name, content_);
    // Stands outside the settings object, so it can be hidden while the menu is open and shown
    // while it is closed.
    shop_ = world().create("Unit shop access");
    const std::pair<const char*, int> dropdowns[] = {
        {"SetQuality", 6}, {"AntiAliasing", 4}, {"VSync", 3}, {"TextureQuality", 4},
        {"SetBlendWeights", 3}, {"SetAnisotropicFiltering", 3}, {"SetShadowCascades", 3}, {"SetShadowProjection", 2}};
    for (const auto& [op, count] : dropdowns) {
      auto* d = world().create(op, content_)->add<engine::ui::Dropdown>();
      d->options.assign(static_cast<size_t>(count), "option");
      // The target is given as an object plus the names of component and operation. It need not
      // exist yet: startMenu() adds the component to root_ later.
      d->onValueChanged.push_back(engine::Binding{root_, "Settings", op, {}});
      // Replaces the pointer from the previous scene when the scene is built again.
      dropdown_[op] = d;
    }
    struct SliderSpec {
      const char* op;
      float min, max, value;
    };
    const SliderSpec sliders[] = {{"SetAmbientLight", 0, 2, 0.8f},      {"SetVolume", 0, 1, 0.7f},
                                  {"SetShadowDistance", 0, 150, 60.5f}, {"SetCamMoveSpeed", 1, 50, 20},
                                  {"SetCamZoomSpeed", 0, 10, 5},        {"SetCamMouseSensitivity", 0, 10, 3},
                                  {"SetCamClampAngle", 0, 90, 80}};
    for (const SliderSpec& s : sliders) {
      auto* slider = world().create(s.op, content_)->add<engine::ui::Slider>();
      slider->setMaxValue(s.max);
      slider->setMinValue(s.min);
      // The value follows the range, so 60.5 is set on a slider that already reaches 150. These
      // placed values are what a first run is expected to record.
      slider->setValue(s.value);
      // Bound last, so giving the slider its range and value runs no operation.
      slider->onValueChanged.push_back(engine::Binding{root_, "Settings", s.op, {}});
      slider_[s.op] = slider;
    }
  }

  // Adds the settings component and runs its start.
  game::Settings* startMenu(bool multiplayer = false, bool deletePreferences = false) {
    auto* s = root_->add<game::Settings>();
    // All the fields are filled in before the step at the end, because the component's start uses
    // them in that frame.
    s->multiplayer = multiplayer;
    s->deletePreferences = deletePreferences;
    s->UnitShop = shop_;
    s->qualityDropdown = dropdown_["SetQuality"];
    s->antiAliasingDropdown = dropdown_["AntiAliasing"];
    s->VsyncDropdown = dropdown_["VSync"];
    s->textureQualityDropdown = dropdown_["TextureQuality"];
    s->blendWeightsDropdown = dropdown_["SetBlendWeights"];
    s->anisotropicFilteringDropdown = dropdown_["SetAnisotropicFiltering"];
    s->shadowCascadesDropdown = dropdown_["SetShadowCascades"];
    s->shadowProjectionDropdown = dropdown_["SetShadowProjection"];
    s->brightnessSlider = slider_["SetAmbientLight"];
    s->volumeSlider = slider_["SetVolume"];
    s->shadowDistanceSlider = slider_["SetShadowDistance"];
    s->camMoveSpeedSlider = slider_["SetCamMoveSpeed"];
    s->camZoomSpeedSlider = slider_["SetCamZoomSpeed"];
    s->camMouseSensitivitySlider = slider_["SetCamMouseSensitivity"];
    s->camClampAngleSlider = slider_["SetCamClampAngle"];
    steps();
    return s;
  }

  // A second battle on the same store: the scene again, a new menu.
  game::Settings* nextBattle() {
    // From here the pointers in root_, dropdown_ and slider_ are dead until buildScene() fills
    // them again. A Settings pointer from an earlier startMenu() stays dead, so a test must use
    // the one returned here.
    world().clearScene();
    buildScene();
    return startMenu();
  }

  engine::Object* panel(const char* name) { return content_->findChild(name); }

  engine::Engine engine_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
  engine::Object* root_ = nullptr;
  engine::Object* content_ = nullptr;
  engine::Object* shop_ = nullptr;
  std::map<std::string, engine::ui::Dropdown*> dropdown_;
  std::map<std::string, engine::ui::Slider*> slider_;
};

TEST_F(SettingsTest, FirstRunRecordsTheEngineAndTheSlidersAndTouchesNoProgressKey) {
  // Three progress entries that the first run has to leave alone; the count of entries further
  // down includes them.
  prefs().setInt(keys::gems, 40);
  prefs().setInt(keys::savedLevel(3), 1);
  prefs().setString(keys::currentLevel, "4");
  // The level comes first, because changing it brings in that level's own values and would replace
  // the ones set after it.
  QualitySettings::setLevel(2);
  QualitySettings::setAntiAliasing(4);
  QualitySettings::setShadowCascades(4);
  QualitySettings::setBlendWeights(2);
  QualitySettings::setAnisotropicFiltering(engine::AnisotropicFiltering::ForceEnable);
  QualitySettings::setShadowProjection(engine::ShadowProjection::CloseFit);
  // Read before the start, so the stored numbers are compared with what the engine had and not
  // with what the menu set.
  const int vsync = QualitySettings::vSyncCount();
  const int texture = QualitySettings::masterTextureLimit();
  startMenu();

  EXPECT_EQ(prefs().getInt(keys::qualityLevel), 2);
  // Anti-aliasing is stored as the number of samples, 4, and not as an option index; the drop-down
  // shows the same setting as option 2.
  EXPECT_EQ(prefs().getInt(keys::antiAliasing), 4);
  EXPECT_EQ(prefs().getInt(keys::vsync), vsync);
  EXPECT_EQ(prefs().getInt(keys::textureQuality), texture);
  // Stored as an option index, which is half the number of cascades: 4 gives 2.
  EXPECT_EQ(prefs().getInt(keys::shadowCascades), 2);
  // Also an index: the two weights set above are option 1, just as ForceEnable is option 2 and
  // CloseFit option 0 in the lines that follow.
  EXPECT_EQ(prefs().getInt(keys::blendWeights), 1);
  EXPECT_EQ(prefs().getInt(keys::anisotropicFiltering), 2);
  EXPECT_EQ(prefs().getInt(keys::shadowProjection), 0);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::ambientLight), 0.8f);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::volume), 0.7f);
  // The slider stands at 60.5, but the key holds a whole number, so the fraction is dropped.
  EXPECT_EQ(prefs().getInt(keys::shadowDistance), 60);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::camMoveSpeed), 20);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::camZoomSpeed), 5);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::camMouseSensitivity), 3);
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::camClampAngle), 80);
  // The three progress entries plus one for each control, eight drop-downs and seven sliders. A
  // key written by mistake would show up here.
  EXPECT_EQ(prefs().entries().size(), 3u + 15u);
  EXPECT_EQ(prefs().getInt(keys::gems), 40);
  EXPECT_EQ(prefs().getInt(keys::savedLevel(3)), 1);
  EXPECT_EQ(prefs().getString(keys::currentLevel), "4");
  // And every one is in force.
  EXPECT_FLOAT_EQ(game::CamController::movespeed, 20);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.7f);
  // The one brightness value goes into red, green and blue alike, and alpha stays 1.
  EXPECT_EQ(engine::RenderSettings::ambient(), (engine::Color{0.8f, 0.8f, 0.8f, 1}));
  // The stored 60 is in force, not the 60.5 at which the slider was placed.
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 60);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
  EXPECT_EQ(dropdown_["AntiAliasing"]->value(), 2);
}

TEST_F(SettingsTest, StoredSettingsWinOverTheSlidersOnLaterRuns) {
  // Stored beforehand, as an earlier run would have left them. The sliders are placed at 20 and
  // 0.7, so 12 and 0.25 can only come from the store.
  prefs().setFloat(keys::camMoveSpeed, 12);
  prefs().setFloat(keys::volume, 0.25f);
  prefs().setInt(keys::qualityLevel, 1);
  startMenu();
  EXPECT_FLOAT_EQ(game::CamController::movespeed, 12);
  EXPECT_FLOAT_EQ(slider_["SetCamMoveSpeed"]->value(), 12);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
  EXPECT_EQ(QualitySettings::level(), 1);
  EXPECT_EQ(dropdown_["SetQuality"]->value(), 1);
}

TEST_F(SettingsTest, AntiAliasingShowsOnlyValidSampleCounts) {
  prefs().setFloat(keys::camMoveSpeed, 10);
  // Placed on another option before the start, so the 2 found afterwards comes from the stored 4
  // samples.
  dropdown_["AntiAliasing"]->setValue(1);
  prefs().setInt(keys::antiAliasing, 4);
  startMenu();
  EXPECT_EQ(dropdown_["AntiAliasing"]->value(), 2);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);

  // Setting the control now runs its bound operation: option 1 stands for 2 samples, and that
  // number is stored.
  dropdown_["AntiAliasing"]->setValue(1);
  EXPECT_EQ(prefs().getInt(keys::antiAliasing), 2);
  // No option stands for 3 samples, so the drop-down has nothing to show, while the number itself
  // still reaches the engine and stays in the store.
  prefs().setInt(keys::antiAliasing, 3);
  nextBattle();
  EXPECT_EQ(dropdown_["AntiAliasing"]->value(), 0);  // as placed: unchanged
  EXPECT_EQ(QualitySettings::antiAliasing(), 3);
  EXPECT_EQ(prefs().getInt(keys::antiAliasing), 3);
}

TEST_F(SettingsTest, AnAntiAliasingOptionOutsideTheListStoresNothing) {
  auto* s = startMenu();
  // Called directly, since the drop-down has just four options and the second call needs an index
  // beyond them.
  s->AntiAliasing(3);
  EXPECT_EQ(prefs().getInt(keys::antiAliasing), 8);
  // Option 3, the last, gave 8 samples. Index 7 has no entry, so both the store and the engine
  // have to keep that 8.
  s->AntiAliasing(7);
  EXPECT_EQ(prefs().getInt(keys::antiAliasing), 8);
  EXPECT_EQ(QualitySettings::antiAliasing(), 8);
}

// Each choice sits in a drop-down that already shows it, so its own operation does not run again.
TEST_F(SettingsTest, ANewQualityLevelKeepsThePlayersOwnChoices) {
  startMenu();
  dropdown_["SetShadowCascades"]->setValue(0);
  dropdown_["TextureQuality"]->setValue(2);
  dropdown_["SetAnisotropicFiltering"]->setValue(2);
  dropdown_["SetShadowProjection"]->setValue(0);
  dropdown_["SetBlendWeights"]->setValue(0);
  dropdown_["AntiAliasing"]->setValue(3);
  slider_["SetShadowDistance"]->setValue(37.8f);
  // Level 5 and then 0, the two ends of the list. Each change brings in the level's own values,
  // and the menu has to put the stored choices back over them.
  for (const int level : {5, 0}) {
    dropdown_["SetQuality"]->setValue(level);
    EXPECT_EQ(QualitySettings::level(), level);
    EXPECT_EQ(prefs().getInt(keys::qualityLevel), level);
    EXPECT_EQ(QualitySettings::shadowCascades(), 0);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 2);
    EXPECT_EQ(QualitySettings::anisotropicFiltering(), engine::AnisotropicFiltering::ForceEnable);
    EXPECT_EQ(QualitySettings::shadowProjection(), engine::ShadowProjection::CloseFit);
    // Option 0 stands for one blend weight, and likewise option 3 of anti-aliasing for 8 samples
    // in the next check.
    EXPECT_EQ(QualitySettings::blendWeights(), 1);
    EXPECT_EQ(QualitySettings::antiAliasing(), 8);
    // The slider applied 37.8 at first, but the distance put back after a level change is the
    // stored whole number.
    EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 37);
  }
}

TEST_F(SettingsTest, ShadowDistanceAppliesTheSliderAndStoresTheWholeNumber) {
  startMenu();
  slider_["SetShadowDistance"]->setValue(37.8f);
  // The live value keeps its fraction while the store drops it, so the two differ until the next
  // start reads 37 and sets engine and slider alike.
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 37.8f);
  EXPECT_EQ(prefs().getInt(keys::shadowDistance), 37);
  nextBattle();
  EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 37);
  EXPECT_FLOAT_EQ(slider_["SetShadowDistance"]->value(), 37);
}

TEST_F(SettingsTest, ShadowCascadesAreTwiceTheIndex) {
  startMenu();
  // The order 2, 0, 1 makes each step after the first a real change, so the control runs its
  // operation again.
  const std::pair<int, int> cases[] = {{2, 4}, {0, 0}, {1, 2}};
  for (const auto& [index, cascades] : cases) {
    dropdown_["SetShadowCascades"]->setValue(index);
    EXPECT_EQ(QualitySettings::shadowCascades(), cascades);
    EXPECT_EQ(prefs().getInt(keys::shadowCascades), index);
  }
}

TEST_F(SettingsTest, MappedSettingsOutsideTheirRangeChangeNothing) {
  QualitySettings::setBlendWeights(2);
  QualitySettings::setAnisotropicFiltering(engine::AnisotropicFiltering::Enable);
  QualitySettings::setShadowProjection(engine::ShadowProjection::StableFit);
  auto* s = startMenu();
  // Each value lies outside its drop-down, which has three, three and two options.
  const struct {
    const char* key;
    int value;
  } corrupt[] = {{"blendWeights", 7}, {"anisotropicFiltering", -3}, {"shadowProjection", 9}};
  // Written straight to the store after the start, so the running menu first meets these values
  // when it puts its settings back after a quality change.
  for (const auto& c : corrupt) prefs().setInt(c.key, c.value);
  // Setting the level it already has still makes the menu go through the stored settings again;
  // the ones out of range must be passed over.
  s->SetQuality(QualitySettings::level());
  // Option 3 is one past the last. The engine keeps the level's own value, but the number is
  // stored, which is why 3 and not 7 is expected for this key below.
  s->SetBlendWeights(3);
  EXPECT_EQ(QualitySettings::blendWeights(), QualitySettings::levels()[static_cast<size_t>(QualitySettings::level())].blendWeights);
  nextBattle();
  // Comparing with a std::string compares the text; two plain character pointers would be compared
  // by address.
  for (const auto& c : corrupt) EXPECT_EQ(prefs().getInt(c.key), c.key == std::string("blendWeights") ? 3 : c.value);
  // No option fits the stored numbers, so the drop-downs of the new scene stay at 0, where they
  // were placed.
  EXPECT_EQ(dropdown_["SetBlendWeights"]->value(), 0);
  EXPECT_EQ(dropdown_["SetShadowProjection"]->value(), 0);
}

TEST_F(SettingsTest, StoredShadowCascadesOutOfRangeAreClampedAndMended) {
  // The index is held to the range 0 to 2 and then doubled: 3 becomes 2 and gives 4 cascades, -5
  // becomes 0 and gives none. The two extremes would overflow if they were doubled before being
  // clamped.
  const struct {
    int stored, index, cascades;
  } cases[] = {{INT32_MAX, 2, 4}, {3, 2, 4}, {-5, 0, 0}, {INT32_MIN, 0, 0}};
  startMenu();  // the first run records its defaults
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::string> warnings;
    // Collects warnings only, so other log messages do not disturb the count.
    auto previous = engine::log::setSink([&](engine::LogLevel level, std::string_view m) {
      if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    prefs().setInt(keys::shadowCascades, c.stored);
    nextBattle();
    // Put back before the checks, because the ASSERT below can leave the test early and the
    // collecting sink refers to variables of this loop.
    engine::log::setSink(std::move(previous));
    EXPECT_EQ(QualitySettings::shadowCascades(), c.cascades);
    EXPECT_EQ(prefs().getInt(keys::shadowCascades), c.index) << "written back, so later starts find it mended";
    EXPECT_EQ(dropdown_["SetShadowCascades"]->value(), c.index);
    // ASSERT and not EXPECT: with no warning in the list, the next line would read past its end.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("shadowCascades"), std::string::npos) << warnings[0];
  }
}

TEST_F(SettingsTest, ACorruptVolumeOrQualityDoesNotBreakTheStart) {
  // A valid setting next to the two broken ones, so the start reads a store that an earlier run
  // has filled.
  prefs().setFloat(keys::camMoveSpeed, 10);
  prefs().setFloat(keys::volume, std::nanf(""));
  prefs().setInt(keys::qualityLevel, 99);
  startMenu();
  // A level of 99 is taken down to the last one there is; with six levels that would be 5.
  EXPECT_EQ(QualitySettings::level(), static_cast<int>(QualitySettings::levels().size()) - 1);
  // NaN compares unequal even to itself, so it takes isnan to find it.
  EXPECT_FALSE(std::isnan(engine::AudioListener::volume()));
}

TEST_F(SettingsTest, MuteHoldsIntoTheNextBattleWhileMenusPlayAtFullVolume) {
  // Muting goes through all three places: the listener, the store and the slider each end at 0.
  startMenu()->Mute();
  EXPECT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_EQ(prefs().getFloat(keys::volume), 0);
  EXPECT_EQ(slider_["SetVolume"]->value(), 0);

  world().clearScene();
  // The main menu raises the volume as soon as its component is added, without a frame passing. It
  // must leave the stored 0 alone, or the next battle would forget the mute.
  world().create("Menu")->add<game::menuManager>();
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_EQ(prefs().getFloat(keys::volume), 0);

  // The controls went with the cleared scene and have to be built again. The new volume slider is
  // placed at 0.7, so the 0 below comes from the store.
  buildScene();
  startMenu();
  EXPECT_EQ(engine::AudioListener::volume(), 0);
}

TEST_F(SettingsTest, TheResetSwitchErasesEverythingAndRecordsTheDefaults) {
  prefs().setInt(keys::gems, 40);
  prefs().setFloat(keys::camMoveSpeed, 12);
  // The second argument is the reset switch; the erasing comes before the defaults are recorded.
  startMenu(false, true);
  EXPECT_FALSE(prefs().hasKey(keys::gems));
  // The value at which the slider was placed, not the 12 stored before.
  EXPECT_FLOAT_EQ(prefs().getFloat(keys::camMoveSpeed), 20);
  // One entry for each of the 15 settings, with the gems gone.
  EXPECT_EQ(prefs().entries().size(), 15u);
}

TEST_F(SettingsTest, StartShowsTheGeneralPanelAsPlacedAndHidesTheOthersAndTheMenu) {
  startMenu();
  // shownSelf() tells of the object's own switch, so the panel counts as shown although the menu
  // around it is hidden.
  EXPECT_TRUE(panel("General panel")->shownSelf());
  for (const char* other : {"Music panel", "Lighting panel", "Camera panel"}) EXPECT_FALSE(panel(other)->shownSelf());
  // The reference belongs to the class, so other code can find the menu without having the
  // component.
  EXPECT_EQ(game::Settings::settingsMenu.get(), content_);
  EXPECT_FALSE(content_->shownSelf());
}

TEST_F(SettingsTest, EachTabShowsItsPanelAlone) {
  auto* s = startMenu();
  // The general panel comes last because it is already shown at the start; by then the other tabs
  // have hidden it, and its own tab has to bring it back.
  const std::pair<void (game::Settings::*)(), const char*> tabs[] = {
      {&game::Settings::MusicPanelActive, "Music panel"},
      {&game::Settings::LightningPanelActive, "Lighting panel"},
      {&game::Settings::CameraPanelActive, "Camera panel"},
      {&game::Settings::GeneralPanelActive, "General panel"}};
  for (const auto& [tab, shown] : tabs) {
    (s->*tab)();
    for (const char* name : {"General panel", "Music panel", "Lighting panel", "Camera panel"})
      EXPECT_EQ(panel(name)->shownSelf(), std::string(name) == shown) << name;
  }
}

TEST_F(SettingsTest, TheMenuPausesTheCampaign) {
  auto* s = startMenu();
  // Opening swaps the unit shop for the menu and stops time; closing undoes all three changes.
  s->openSettingsMenu();
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(content_->shownSelf());
  EXPECT_FALSE(shop_->shownSelf());
  s->closeSettingsMenu();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(content_->shownSelf());
  EXPECT_TRUE(shop_->shownSelf());
}

TEST_F(SettingsTest, ClosingTheMenuOpenedFromTheStartPanelKeepsTheBattlePaused) {
  auto* s = startMenu();
  // Time already stands when the menu opens, as it does behind the start panel.
  engine::Time::setTimeScale(0);
  s->openSettingsMenu();
  // Hides the menu and brings back the shop like closeSettingsMenu(), but leaves the time scale as
  // it is, so the battle does not begin behind the start panel.
  s->closeSettingsStartMenu();
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_FALSE(content_->shownSelf());
  EXPECT_TRUE(shop_->shownSelf());
}

TEST_F(SettingsTest, TheMenuDoesNotPauseTheOnlineBattle) {
  // True marks the online battle, where the menu opens and closes without touching the time scale.
  auto* s = startMenu(true);
  s->openSettingsMenu();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(content_->shownSelf());
  s->closeSettingsStartMenu();
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(SettingsTest, TheTouchLayerHidesItsButtonsWhileTheMenuIsOpen) {
  // A class-wide switch that outlives the test, so it is set before the touch layer is added and
  // turned off again at the end.
  game::Mobile::enabledOnThisDevice = true;
  engine::Object* buttons = world().create("Buttons");
  world().create("Mobile")->add<game::Mobile>();
  auto* s = startMenu();
  steps();
  EXPECT_TRUE(buttons->shownSelf());
  s->openSettingsMenu();
  // The touch layer follows the menu in its frame update, so each change needs a step before it
  // can be seen on the buttons.
  steps();
  EXPECT_FALSE(buttons->shownSelf());
  s->closeSettingsMenu();
  steps();
  EXPECT_TRUE(buttons->shownSelf());
  game::Mobile::enabledOnThisDevice = false;
}

}  // namespace
