/*
 * Runs a campaign battle from the start panel to victory or defeat. created() looks up the scene's
 * panels and labels by name, start() stops time and records the starting castle strengths, and
 * startGame() lets time run and begins the fade of the start panel. From then on update() measures
 * the castles, tests for defeat and victory, and refreshes the display. The outcome flags, kill
 * count and start panel belong to the class, so the shop and mission display read them without an
 * instance.
 */
#include "game/campaign/manager.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/campaign/castle.h"
#include "game/campaign/character_manager.h"
#include "game/core/advertising_service.h"
#include "game/core/preference_keys.h"
#include "game/core/scene_names.h"
#include "game/core/settings_menu.h"
#include "scene_helpers.h"

namespace game {

namespace {

// Parts at or below zero lives are left out so that they cannot cancel healthy ones: lives of 100
// and -20 give 100, not 80. A side without parts gives 0, which update() treats as a fallen
// castle.
float strengthOf(engine::World& world, std::string_view tag) {
  float sum = 0;
  world.forEachWithTag(tag, [&](engine::Object* part) {
    if (const Castle* c = part->get<Castle>(); c && c->lives > 0) sum += c->lives;
  });
  return sum;
}

// A side without castle parts has no ratio; its bar shows empty.
float fillOf(float strength, float start) { return start > 0 ? strength / start : 0.0f; }

void setFill(engine::Object* bar, float fill) {
  if (!bar) return;
  if (auto* image = bar->get<engine::ui::Image>()) image->setFillAmount(fill);
}

void show(const engine::ObjectRef& o, bool shown) {
  if (o) o->setShown(shown);
}

bool shownSelf(const engine::ObjectRef& o) { return o && o->shownSelf(); }

// Cuts the fraction off, so 99.9 shows as 99 and a castle with 0.5 left shows 0 while it still
// stands.
std::string wholeNumber(float v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

}  // namespace

void Manager::describe(engine::Fields<Manager>& f) {
  f.field("currentLevel", &Manager::currentLevel)
      .field("menuTapSfx", &Manager::menuTapSfx)
      .field("destroyCastle", &Manager::destroyCastle)
      .field("killEnemies", &Manager::killEnemies)
      .field("timeSeconds", &Manager::timeSeconds)
      .field("characterButtons", &Manager::characterButtons)
      .field("characterButtons2", &Manager::characterButtons2)
      .field("fadespeed", &Manager::fadespeed)
      .field("Minimap", &Manager::Minimap)
      .field("minimapZoomSlider", &Manager::minimapZoomSlider)
      .field("GameOverMenu", &Manager::GameOverMenu)
      .field("VictoryMenu", &Manager::VictoryMenu)
      .field("GamePanel", &Manager::GamePanel)
      .field("fading", &Manager::fading)
      .field("showMinimap", &Manager::showMinimap)
      .field("showHideUnitsButton", &Manager::showHideUnitsButton)
      .field("showHideMinimapButton", &Manager::showHideMinimapButton)
      .field("unitsLabel", &Manager::unitsLabel)
      .field("playerCastleStrengthText", &Manager::playerCastleStrengthText)
      .field("enemyCastleStrengthText", &Manager::enemyCastleStrengthText)
      .field("playerCastleStrengthBar", &Manager::playerCastleStrengthBar)
      .field("enemyCastleStrengthBar", &Manager::enemyCastleStrengthBar)
      .field("miniMapCamera", &Manager::miniMapCamera)
      .field("missionPanel", &Manager::missionPanel)
      .field("playerCastleStrengthStart", &Manager::playerCastleStrengthStart)
      .field("enemyCastleStrengthStart", &Manager::enemyCastleStrengthStart)
      .field("playerCastleStrength", &Manager::playerCastleStrength)
      .field("enemyCastleStrength", &Manager::enemyCastleStrength)
      .field("time", &Manager::time);
  // These values are shared through the class and can outlive one manager, which is why start()
  // resets the flags and the kill count.
  f.classValue("enemiesKilled", &Manager::enemiesKilled)
      .classValue("gameOver", &Manager::gameOver)
      .classValue("victory", &Manager::victory)
      .classValue("StartMenu", &Manager::StartMenu);
  f.op("startGame", &Manager::startGame)
      .op("openMissionPanel", &Manager::openMissionPanel)
      .op("showHideUnits", &Manager::showHideUnits)
      .op("showHideMinimap", &Manager::showHideMinimap)
      .op("setMinimapSize", &Manager::setMinimapSize)
      .op("surrender", &Manager::surrender)
      .op("restart", &Manager::restart)
      .op("endGame", &Manager::endGame);
}

// The names must match the scene exactly. References found here replace those set through the
// fields, while Minimap, minimapZoomSlider, unitsLabel and the two button groups keep their field
// values.
void Manager::created() {
  engine::World& w = object().world();
  showHideUnitsButton = w.findByName("Show/hide units");
  showHideMinimapButton = w.findByName("Show/hide minimap");
  playerCastleStrengthText = w.findByName("Player castle strength text");
  enemyCastleStrengthText = w.findByName("Enemy castle strength text");
  playerCastleStrengthBar = w.findByName("Player castle strength bar");
  enemyCastleStrengthBar = w.findByName("Enemy castle strength bar");
  engine::Object* minimapCamera = w.findByName("Minimap camera");
  miniMapCamera = minimapCamera ? minimapCamera->get<engine::Camera>() : nullptr;
  StartMenu = w.findByName("Start panel");
  GameOverMenu = w.findByName("Game over panel");
  VictoryMenu = w.findByName("Victory panel");
  GamePanel = w.findByName("Game panel");
  missionPanel = w.findByName("Mission");
}

void Manager::start() {
  // The slider takes its first value from the camera; later setMinimapSize() copies the other way.
  if (minimapZoomSlider && miniMapCamera)
    if (auto* slider = minimapZoomSlider->get<engine::ui::Slider>()) slider->setValue(miniMapCamera->orthographicSize);
  show(characterButtons, true);
  show(characterButtons2, false);
  // Time stands still behind the start panel until startGame() sets the scale to 1.
  engine::Time::setTimeScale(0);
  show(StartMenu, true);
  show(GameOverMenu, false);
  show(VictoryMenu, false);
  show(GamePanel, false);
  gameOver = false;
  victory = false;
  enemiesKilled = 0;
  GetCastleStrength();
  // The bars divide by these two values, so they are taken right after the first measurement,
  // before damage can lower it.
  playerCastleStrengthStart = playerCastleStrength;
  enemyCastleStrengthStart = enemyCastleStrength;
  if (missionPanel) detail::setTextUnder(missionPanel->findChild("Mission text"), missionText());
  show(missionPanel, false);
  time = 0;
}

// The castle goal wins over the others in the text. Otherwise positive kill and time goals are
// combined, or the one that is set is named alone.
std::string Manager::missionText() const {
  if (destroyCastle) return "Destroy castle of the opponent";
  if (killEnemies > 0 && timeSeconds > 0)
    return "- Kill " + std::to_string(killEnemies) + " enemies. \n- Battle at least " + std::to_string(timeSeconds) +
           " seconds.";
  if (killEnemies > 0) return "Kill " + std::to_string(killEnemies) + " enemies.";
  if (timeSeconds > 0) return "Battle at least " + std::to_string(timeSeconds) + " seconds.";
  return "No mission";
}

// With 10 kills and 60 seconds set, both must be met, and time must be above 60, not equal to it.
// The castle test comes first, but kill or time goals set beside it still count. With no goal set
// the result is false.
bool Manager::missionAccomplished() const {
  if (destroyCastle && enemyCastleStrength <= 0) return true;
  const float limit = static_cast<float>(timeSeconds);
  if (killEnemies >= 1 && enemiesKilled >= killEnemies && timeSeconds >= 1 && time > limit) return true;
  if (timeSeconds >= 1 && time > limit && killEnemies <= 0) return true;
  return killEnemies >= 1 && timeSeconds <= 0 && enemiesKilled >= killEnemies;
}

void Manager::GetCastleStrength() {
  engine::World& w = object().world();
  enemyCastleStrength = strengthOf(w, "Enemy Castle");
  playerCastleStrength = strengthOf(w, "Player Castle");
}

void Manager::update() {
  // Measured first, so the labels and both outcome tests below use this frame's strengths.
  GetCastleStrength();
  showStrengths();
  time += engine::Time::deltaTime();
  if (playerCastleStrength <= 0) {
    engine::Time::setTimeScale(0);
    gameOver = true;
  }
  if (missionAccomplished()) {
    engine::Time::setTimeScale(0);
    victory = true;
  }
  // The flags stay set, so the hidden panel is what makes this block run once: opening it stops
  // the advert from being requested again next frame. surrender() also ends up here, as it sets
  // just the flag and the time scale.
  if (gameOver && GameOverMenu && !GameOverMenu->shownSelf()) {
    show(GamePanel, false);
    show(GameOverMenu, true);
    AdvertisingService::current().showFullScreenAdvert();
  }
  if (victory && VictoryMenu && !VictoryMenu->shownSelf()) showVictoryPanel();
  fadeStartPanel();
  showMinimapWhenFree();
  engine::World& w = object().world();
  // Built in a kept buffer: the line is rewritten every frame.
  unitsText_.assign("Player Units  :  ")
      .append(std::to_string(w.countWithTag("Knight")))
      .append("     Enemy Units  :  ")
      .append(std::to_string(w.countWithTag("Enemy")));
  detail::setTextUnder(unitsLabel.get(), unitsText_);
}

void Manager::showStrengths() {
  detail::setTextUnder(playerCastleStrengthText.get(), wholeNumber(playerCastleStrength));
  detail::setTextUnder(enemyCastleStrengthText.get(), wholeNumber(enemyCastleStrength));
  // With 150 left of a starting 200 the bar is filled to 0.75.
  setFill(enemyCastleStrengthBar.get(), fillOf(enemyCastleStrength, enemyCastleStrengthStart));
  setFill(playerCastleStrengthBar.get(), fillOf(playerCastleStrength, playerCastleStrengthStart));
}

// Called while the victory panel is still hidden, so the progress entry and the advert happen once
// per victory.
void Manager::showVictoryPanel() {
  show(GamePanel, false);
  show(VictoryMenu, true);
  engine::PreferenceStore& prefs = engine::PreferenceStore::current();
  const std::string level = prefs.getString(keys::currentLevel);
  currentLevel = "scene" + level;
  // A level that recordedLevel() maps to zero or less leaves no progress entry.
  if (const int won = keys::recordedLevel(level); won > 0) prefs.setInt(keys::savedLevel(won), 1);
  AdvertisingService::current().showFullScreenAdvert();
}

// Lowers the panel's alpha by fadespeed per second: at speed 2 and 0.02 seconds a frame it drops
// 0.04, so a full fade takes about 25 frames. The frame after alpha reaches zero hides the panel
// and shows the game panel.
void Manager::fadeStartPanel() {
  engine::Object* panel = StartMenu.get();
  if (!panel) return;
  auto* group = panel->get<engine::ui::AlphaGroup>();
  if (!group) return;
  if (fading && group->alpha > 0) {
    group->alpha -= fadespeed * engine::Time::deltaTime();
  } else if (group->alpha <= 0) {
    // The flag is cleared in the same step that hides the panel, so battleStarted() stays true
    // without a gap.
    fading = false;
    panel->setShown(false);
    show(GamePanel, true);
  }
}

void Manager::showMinimapWhenFree() {
  if (!Minimap) return;
  engine::Object* settings = SettingsMenuState::root.get();
  // The minimap gives way to the start, settings, game over and victory panels. The player's
  // choice in showMinimap is kept and applies again once they are closed.
  const bool free = !shownSelf(StartMenu) && !(settings && settings->shownSelf()) && !shownSelf(GameOverMenu) &&
                    !shownSelf(VictoryMenu);
  Minimap->setShown(showMinimap && free);
}

// During the fade the panel is still shown, so the flag covers that time; afterwards the hidden
// panel does. A missing panel with no fade counts as not started.
bool Manager::battleStarted() const { return fading || (StartMenu && !StartMenu->shownSelf()); }

// The start button stays pressable while the panel fades; the battle starts once.
void Manager::startGame() {
  if (battleStarted()) return;
  playSfx(menuTapSfx);
  engine::Time::setTimeScale(1);
  // From this line battleStarted() is true, so a second press returns early and cannot add the
  // character buttons twice.
  fading = true;
  if (auto* army = object().get<CharacterManager>()) army->addCharacterButtons();
}

void Manager::openMissionPanel() { show(missionPanel, true); }

// Swaps the two button groups; the label names the group that the next press brings. After start()
// the first group is shown, so the first press hides it, shows the second and writes "Click for
// Soldiers".
void Manager::showHideUnits() {
  if (!characterButtons) return;
  characterButtons->setShown(!characterButtons->shownSelf());
  if (characterButtons->shownSelf()) {
    show(characterButtons2, false);
    detail::setTextUnder(showHideUnitsButton.get(), "Click for Tanks");
  } else {
    // The other branch and start() leave this group hidden, so the toggle brings it up.
    if (characterButtons2) characterButtons2->setShown(!characterButtons2->shownSelf());
    detail::setTextUnder(showHideUnitsButton.get(), "Click for Soldiers");
  }
}

void Manager::showHideMinimap() {
  showMinimap = !showMinimap;
  detail::setTextUnder(showHideMinimapButton.get(), showMinimap ? "-" : "+");
}

void Manager::setMinimapSize() {
  if (!minimapZoomSlider || !miniMapCamera) return;
  if (auto* slider = minimapZoomSlider->get<engine::ui::Slider>()) miniMapCamera->orthographicSize = slider->value();
}

// The castle strength is left as it is, which lets MissionHud::defeatText tell giving up from a
// lost castle.
void Manager::surrender() {
  engine::Time::setTimeScale(0);
  gameOver = true;
}

// Reloading the active scene brings a new start(), which clears the shared flags and the kill
// count.
void Manager::restart() { engine::Scenes::load(engine::Scenes::activeName()); }

void Manager::endGame() { engine::Scenes::load(scenes::levelSelect); }

void Manager::playSfx(const std::string& _sfx) {
  auto* source = object().get<engine::AudioSource>();
  if (!source) return;
  source->setClip(_sfx);
  // A source that is already playing is not started again, so quick taps do not call play() on top
  // of a running sound.
  if (!source->isPlaying()) source->play();
}

}  // namespace game
