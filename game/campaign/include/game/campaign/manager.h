#pragma once
// The campaign battle from its start panel to its end: the mission, both castles' strengths as
// numbers and bars, defeat and victory, the end panels, recording a won level, and the battle's
// buttons. Sits on the object "Manager" beside the player's army.
#include <string>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class Camera;
}

namespace game {

class Manager : public engine::Component {
 public:
  std::string currentLevel;          // "scene" + level, formed at victory
  std::string menuTapSfx;            // clip played when the battle is started
  bool destroyCastle = false;
  int killEnemies = 0;               // 0 or less: no kill goal
  int timeSeconds = 0;               // 0 or less: no time goal
  engine::ObjectRef characterButtons;
  engine::ObjectRef characterButtons2;
  float fadespeed = 1;               // start panel alpha per game second
  engine::ObjectRef Minimap;
  engine::ObjectRef minimapZoomSlider;
  engine::ObjectRef GameOverMenu;
  engine::ObjectRef VictoryMenu;
  engine::ObjectRef GamePanel;
  bool fading = false;
  bool showMinimap = false;
  engine::ObjectRef showHideUnitsButton;
  engine::ObjectRef showHideMinimapButton;
  engine::ObjectRef unitsLabel;
  engine::ObjectRef playerCastleStrengthText;
  engine::ObjectRef enemyCastleStrengthText;
  engine::ObjectRef playerCastleStrengthBar;
  engine::ObjectRef enemyCastleStrengthBar;
  engine::Ref<engine::Camera> miniMapCamera;
  engine::ObjectRef missionPanel;
  float playerCastleStrengthStart = 0;
  float enemyCastleStrengthStart = 0;
  float playerCastleStrength = 0;
  float enemyCastleStrength = 0;
  static inline engine::ClassWide<int> enemiesKilled{0};
  float time = 0;                    // game seconds since the battle was set up
  static inline engine::ClassWide<bool> gameOver{false};
  static inline engine::ClassWide<bool> victory{false};
  static inline engine::ClassWide<engine::ObjectRef> StartMenu{engine::ObjectRef{}};

  void created() override;
  void start() override;
  void update() override;

  void startGame();
  void openMissionPanel();
  void showHideUnits();
  void showHideMinimap();
  void setMinimapSize();
  void surrender();
  void restart();
  void endGame();
  void GetCastleStrength();
  void playSfx(const std::string& _sfx);

  // The mission as the mission panel states it.
  std::string missionText() const;
  // The first victory rule that holds this frame.
  bool missionAccomplished() const;
  // "Start battle" has been pressed: the start panel is fading or gone.
  bool battleStarted() const;

  static void describe(engine::Fields<Manager>& f);

 private:
  void showStrengths();
  void showVictoryPanel();
  void fadeStartPanel();
  void showMinimapWhenFree();

  std::string unitsText_;
};

}  // namespace game
