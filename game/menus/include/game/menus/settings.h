#pragma once
// The battle's settings menu: graphics quality, lighting, sound and camera, in four panels. At
// start it records first-run defaults (the engine's quality settings and the sliders as placed),
// applies every stored setting and shows it in the controls; afterwards each control applies and
// stores its own setting at once. In the campaign the open menu pauses the battle; in the online
// battle (`multiplayer`) it does not. Sits on the object that carries the battle's interface.
#include <cstddef>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "game/core/settings_menu.h"

namespace engine::ui {
class Dropdown;
class Slider;
}  // namespace engine::ui

namespace game {

class Settings : public engine::Component {
 public:
  bool multiplayer = false;        // online battle: opening and closing leave the time scale alone
  engine::ObjectRef UnitShop;      // hidden while the menu is open
  bool deletePreferences = false;  // full reset: erase every preference at start
  engine::Ref<engine::ui::Dropdown> qualityDropdown;
  engine::Ref<engine::ui::Dropdown> antiAliasingDropdown;  // options: 0, 2, 4, 8 samples
  engine::Ref<engine::ui::Dropdown> VsyncDropdown;
  engine::Ref<engine::ui::Dropdown> textureQualityDropdown;
  engine::Ref<engine::ui::Dropdown> blendWeightsDropdown;
  engine::Ref<engine::ui::Dropdown> anisotropicFilteringDropdown;
  engine::Ref<engine::ui::Dropdown> shadowCascadesDropdown;   // index c: 2 x c cascades
  engine::Ref<engine::ui::Dropdown> shadowProjectionDropdown;
  engine::Ref<engine::ui::Slider> brightnessSlider;
  engine::Ref<engine::ui::Slider> volumeSlider;
  engine::Ref<engine::ui::Slider> shadowDistanceSlider;
  engine::Ref<engine::ui::Slider> camMoveSpeedSlider;
  engine::Ref<engine::ui::Slider> camZoomSpeedSlider;
  engine::Ref<engine::ui::Slider> camMouseSensitivitySlider;
  engine::Ref<engine::ui::Slider> camClampAngleSlider;
  static inline engine::ClassWide<engine::ObjectRef>& settingsMenu = SettingsMenuState::root;  // "Settings menu content"
  engine::ObjectRef generalPanel;   // "General panel"
  engine::ObjectRef musicPanel;     // "Music panel"
  engine::ObjectRef lightingPanel;  // "Lighting panel"
  engine::ObjectRef cameraPanel;    // "Camera panel"

  static void describe(engine::Fields<Settings>& f);
  void start() override;

  // Drop-downs: the chosen index.
  void SetQuality(int qualityLevel);
  void AntiAliasing(int antiAliasingOptions);
  void VSync(int vsync);
  void TextureQuality(int textureQuality);
  void SetBlendWeights(int weights);
  void SetAnisotropicFiltering(int Filtering);
  void SetShadowCascades(int cascades);
  void SetShadowProjection(int projection);
  // Sliders: each reads its slider.
  void SetAmbientLight();
  void SetVolume();
  void SetShadowDistance();
  void SetCamMoveSpeed();
  void SetCamZoomSpeed();
  void SetCamMouseSensitivity();
  void SetCamClampAngle();
  void Mute();
  // Panel tabs.
  void GeneralPanelActive();
  void MusicPanelActive();
  void LightningPanelActive();
  void CameraPanelActive();
  // Opening and closing; closeSettingsStartMenu serves a menu opened from the start panel, where
  // the battle has not begun and stays paused.
  void openSettingsMenu();
  void closeSettingsMenu();
  void closeSettingsStartMenu();

 private:
  void recordDefaults() const;
  // Each applies its stored value to the engine and shows it in its control.
  void restoreBlendWeights();
  void restoreAnisotropicFiltering();
  void restoreAntiAliasing();
  void restoreVSync();
  void restoreTextureQuality();
  void restoreShadowDistance();
  void restoreShadowCascades();
  void restoreShadowProjection();
  // The camera slider at `index` (move, zoom, mouse, clamp) to its static and its key.
  void storeCameraSetting(size_t index);
  void findPanels();
  void showPanel(const engine::ObjectRef& chosen);
  void showMenu(bool open, float timeScale);
};

}  // namespace game
