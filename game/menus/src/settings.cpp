/*
 * Keeps the preference store, the engine and the settings menu's controls in step. start records
 * defaults if the store needs them, then sends the stored values to the engine and the controls;
 * after that, each control's operation stores its new value and applies it. Several values are
 * translated by settings_mapping on the way, and the camera sliders share one table. The quality
 * level must be applied before the detail settings, because it resets them. The last part shows
 * and hides the panels and the menu itself.
 */
#include "game/menus/settings.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/controls/cam_controller.h"
#include "game/core/preference_keys.h"
#include "settings_mapping.h"

namespace game {
namespace {

using engine::QualitySettings;
namespace map = settings_mapping;

engine::PreferenceStore& prefs() { return engine::PreferenceStore::current(); }
int stored(std::string_view key) { return prefs().getInt(key); }

void show(const engine::Ref<engine::ui::Dropdown>& dropdown, int index) {
  if (dropdown) dropdown->setValue(index);
}
void show(const engine::Ref<engine::ui::Slider>& slider, float value) {
  if (slider) slider->setValue(value);
}
// A slider missing from the scene gives the engine's current value as the default.
float valueOr(const engine::Ref<engine::ui::Slider>& slider, float fallback) {
  return slider ? slider->value() : fallback;
}

// The engine side of the keys whose stored value goes through a mapping.
void applyBlendWeights() {
  // Stored index 2 sets 4 bones; an index without an entry leaves the engine as it is.
  if (const auto bones = map::bonesFor(stored(keys::blendWeights))) QualitySettings::setBlendWeights(*bones);
}
void applyAnisotropicFiltering() {
  if (const auto mode = map::anisotropicFilteringFor(stored(keys::anisotropicFiltering)))
    QualitySettings::setAnisotropicFiltering(*mode);
}
void applyShadowProjection() {
  if (const auto projection = map::shadowProjectionFor(stored(keys::shadowProjection)))
    QualitySettings::setShadowProjection(*projection);
}
// One number fills red, green and blue alike, so the light is a shade of grey: 0.5 gives {0.5,
// 0.5, 0.5, 1}.
void applyAmbientLight(float a) { engine::RenderSettings::setAmbientLight({a, a, a, 1}); }

// Ties a camera setting's key to its class-wide value and its slider, so that start,
// recordDefaults and storeCameraSetting work from one table.
struct CameraSetting {
  std::string_view key;
  engine::ClassWide<float>* value;
  // A pointer to member, not a slider: this->* applies it to the Settings object at hand, so the
  // table itself can be constant.
  engine::Ref<engine::ui::Slider> Settings::*slider;
};
// The SetCam operations pass positions in this table, 0 to 3, to storeCameraSetting. Moving a row
// without changing them would store one slider's value under another's key.
constexpr std::array<CameraSetting, 4> kCameraSettings{{
    {keys::camMoveSpeed, &CamController::movespeed, &Settings::camMoveSpeedSlider},
    {keys::camZoomSpeed, &CamController::zoomSpeed, &Settings::camZoomSpeedSlider},
    {keys::camMouseSensitivity, &CamController::mouseSensitivity, &Settings::camMouseSensitivitySlider},
    {keys::camClampAngle, &CamController::clampAngle, &Settings::camClampAngleSlider},
}};

}  // namespace

void Settings::describe(engine::Fields<Settings>& f) {
  f.field("multiplayer", &Settings::multiplayer)
      .field("UnitShop", &Settings::UnitShop)
      .field("deletePreferences", &Settings::deletePreferences)
      .field("qualityDropdown", &Settings::qualityDropdown)
      .field("antiAliasingDropdown", &Settings::antiAliasingDropdown)
      .field("VsyncDropdown", &Settings::VsyncDropdown)
      .field("textureQualityDropdown", &Settings::textureQualityDropdown)
      .field("blendWeightsDropdown", &Settings::blendWeightsDropdown)
      .field("anisotropicFilteringDropdown", &Settings::anisotropicFilteringDropdown)
      .field("shadowCascadesDropdown", &Settings::shadowCascadesDropdown)
      .field("shadowProjectionDropdown", &Settings::shadowProjectionDropdown)
      .field("brightnessSlider", &Settings::brightnessSlider)
      .field("volumeSlider", &Settings::volumeSlider)
      .field("shadowDistanceSlider", &Settings::shadowDistanceSlider)
      .field("camMoveSpeedSlider", &Settings::camMoveSpeedSlider)
      .field("camZoomSpeedSlider", &Settings::camZoomSpeedSlider)
      .field("camMouseSensitivitySlider", &Settings::camMouseSensitivitySlider)
      .field("camClampAngleSlider", &Settings::camClampAngleSlider)
      .field("generalPanel", &Settings::generalPanel)
      .field("musicPanel", &Settings::musicPanel)
      .field("lightingPanel", &Settings::lightingPanel)
      .field("cameraPanel", &Settings::cameraPanel);
  f.classValue("settingsMenu", &Settings::settingsMenu);
  f.op("SetQuality", &Settings::SetQuality)
      .op("AntiAliasing", &Settings::AntiAliasing)
      .op("VSync", &Settings::VSync)
      .op("TextureQuality", &Settings::TextureQuality)
      .op("SetBlendWeights", &Settings::SetBlendWeights)
      .op("SetAnisotropicFiltering", &Settings::SetAnisotropicFiltering)
      .op("SetShadowCascades", &Settings::SetShadowCascades)
      .op("SetShadowProjection", &Settings::SetShadowProjection)
      .op("SetAmbientLight", &Settings::SetAmbientLight)
      .op("SetVolume", &Settings::SetVolume)
      .op("SetShadowDistance", &Settings::SetShadowDistance)
      .op("SetCamMoveSpeed", &Settings::SetCamMoveSpeed)
      .op("SetCamZoomSpeed", &Settings::SetCamZoomSpeed)
      .op("SetCamMouseSensitivity", &Settings::SetCamMouseSensitivity)
      .op("SetCamClampAngle", &Settings::SetCamClampAngle)
      .op("Mute", &Settings::Mute)
      .op("GeneralPanelActive", &Settings::GeneralPanelActive)
      .op("MusicPanelActive", &Settings::MusicPanelActive)
      .op("LightningPanelActive", &Settings::LightningPanelActive)
      .op("CameraPanelActive", &Settings::CameraPanelActive)
      .op("openSettingsMenu", &Settings::openSettingsMenu)
      .op("closeSettingsMenu", &Settings::closeSettingsMenu)
      .op("closeSettingsStartMenu", &Settings::closeSettingsStartMenu);
}

// Setting a control below may run its own change operation, which stores the same value again.
void Settings::start() {
  // While this is set, every start empties the store and records the defaults again, so earlier
  // choices do not last.
  if (deletePreferences) {
    prefs().deleteAll();
    recordDefaults();
  } else if (prefs().getFloat(keys::camMoveSpeed) == 0.0f) {
    // A camera move speed of 0 is the sign that no settings have been recorded yet.
    recordDefaults();
  }
  for (const CameraSetting& s : kCameraSettings) {
    *s.value = prefs().getFloat(s.key);
    show(this->*s.slider, *s.value);
  }
  QualitySettings::setLevel(stored(keys::qualityLevel));
  // If this runs SetQuality, the detail settings are restored there and once more below, from the
  // same stored values.
  show(qualityDropdown, stored(keys::qualityLevel));
  restoreAnisotropicFiltering();
  restoreBlendWeights();
  restoreAntiAliasing();
  restoreVSync();
  restoreTextureQuality();
  const float ambient = prefs().getFloat(keys::ambientLight);
  applyAmbientLight(ambient);
  show(brightnessSlider, ambient);
  const float volume = prefs().getFloat(keys::volume);
  engine::AudioListener::setVolume(volume);
  show(volumeSlider, volume);
  restoreShadowDistance();
  restoreShadowCascades();
  restoreShadowProjection();
  findPanels();
}

// The first run's settings: the engine's configured quality and the sliders as placed.
void Settings::recordDefaults() const {
  engine::PreferenceStore& p = prefs();
  p.setInt(keys::qualityLevel, QualitySettings::level());
  // The sample count is stored, not the drop-down's option: 4 samples are stored as 4 and shown as
  // option 2.
  p.setInt(keys::antiAliasing, QualitySettings::antiAliasing());
  p.setInt(keys::vsync, QualitySettings::vSyncCount());
  p.setInt(keys::textureQuality, QualitySettings::masterTextureLimit());
  // Red can stand for the whole colour because applyAmbientLight sets the three channels equal.
  p.setFloat(keys::ambientLight, valueOr(brightnessSlider, engine::RenderSettings::ambient().r));
  p.setFloat(keys::volume, valueOr(volumeSlider, engine::AudioListener::volume()));
  // The one slider value kept as an integer, cut the same way as in SetShadowDistance.
  p.setInt(keys::shadowDistance, map::wholeNumber(valueOr(shadowDistanceSlider, QualitySettings::shadowDistance())));
  // Half the count is the drop-down's index: 4 cascades are stored as 2, and 2 as 1.
  p.setInt(keys::shadowCascades, QualitySettings::shadowCascades() / 2);
  for (const CameraSetting& s : kCameraSettings) p.setFloat(s.key, valueOr(this->*s.slider, *s.value));
  // A bone count that is not in the table, such as 3, writes nothing to this key.
  if (const auto index = map::blendWeightsIndexFor(QualitySettings::blendWeights()))
    p.setInt(keys::blendWeights, *index);
  p.setInt(keys::anisotropicFiltering, map::anisotropicFilteringIndexFor(QualitySettings::anisotropicFiltering()));
  p.setInt(keys::shadowProjection, map::shadowProjectionIndexFor(QualitySettings::shadowProjection()));
}

// ---- stored value to the engine and the control

// A value outside a mapping changes nothing, the drop-down included: shown, it would be clamped to
// the last option, whose change operation would then store and apply that option instead.
void Settings::restoreBlendWeights() {
  applyBlendWeights();
  if (map::bonesFor(stored(keys::blendWeights))) show(blendWeightsDropdown, stored(keys::blendWeights));
}

void Settings::restoreAnisotropicFiltering() {
  applyAnisotropicFiltering();
  if (map::anisotropicFilteringFor(stored(keys::anisotropicFiltering)))
    show(anisotropicFilteringDropdown, stored(keys::anisotropicFiltering));
}

// A sample count outside the options reaches the engine unchanged and leaves the drop-down as it is.
void Settings::restoreAntiAliasing() {
  const int samples = stored(keys::antiAliasing);
  QualitySettings::setAntiAliasing(samples);
  if (const auto option = map::antiAliasingOptionFor(samples)) show(antiAliasingDropdown, *option);
}

// The stored count serves as the drop-down's index too, so no mapping is needed; texture quality
// works the same way.
void Settings::restoreVSync() {
  QualitySettings::setVSyncCount(stored(keys::vsync));
  show(VsyncDropdown, stored(keys::vsync));
}

void Settings::restoreTextureQuality() {
  QualitySettings::setMasterTextureLimit(stored(keys::textureQuality));
  show(textureQualityDropdown, stored(keys::textureQuality));
}

void Settings::restoreShadowDistance() {
  const int distance = stored(keys::shadowDistance);
  QualitySettings::setShadowDistance(static_cast<float>(distance));
  show(shadowDistanceSlider, static_cast<float>(distance));
}

void Settings::restoreShadowCascades() {
  // Index c stands for 2 x c cascades, at most 4; a stored value past that (a damaged or edited
  // store) is clamped and written back, so that it is mended once rather than at every start.
  constexpr int kLastIndex = 2;
  int cascades = stored(keys::shadowCascades);
  if (cascades < 0 || cascades > kLastIndex) {
    // A stored 7 becomes 2, which means 4 cascades, and a stored -1 becomes 0.
    const int clamped = std::clamp(cascades, 0, kLastIndex);
    engine::log::warning("settings: the stored " + std::string(keys::shadowCascades) + " " + std::to_string(cascades) +
                         " is outside 0.." + std::to_string(kLastIndex) + "; using " + std::to_string(clamped));
    prefs().setInt(keys::shadowCascades, clamped);
    cascades = clamped;
  }
  QualitySettings::setShadowCascades(2 * cascades);
  show(shadowCascadesDropdown, cascades);
}

void Settings::restoreShadowProjection() {
  applyShadowProjection();
  if (map::shadowProjectionFor(stored(keys::shadowProjection)))
    show(shadowProjectionDropdown, stored(keys::shadowProjection));
}

// ---- drop-downs

// A level resets every detail setting, so the player's own choices go back on top, each applied
// to the engine directly: a control already showing the stored index would not run its operation.
void Settings::SetQuality(int qualityLevel) {
  // Only the level's own key is written. The detail keys keep the player's choices, so 8 samples
  // chosen earlier are still 8 after a change of level.
  prefs().setInt(keys::qualityLevel, qualityLevel);
  QualitySettings::setLevel(qualityLevel);
  restoreBlendWeights();
  restoreAntiAliasing();
  restoreVSync();
  restoreTextureQuality();
  restoreAnisotropicFiltering();
  restoreShadowDistance();
  restoreShadowCascades();
  restoreShadowProjection();
}

void Settings::AntiAliasing(int antiAliasingOptions) {
  // Option 3 stores 8 samples. An option without an entry stores nothing, and the next line then
  // applies the count already in the store.
  if (const auto samples = map::antiAliasingSamplesFor(antiAliasingOptions)) prefs().setInt(keys::antiAliasing, *samples);
  QualitySettings::setAntiAliasing(stored(keys::antiAliasing));
}

void Settings::VSync(int vsync) {
  prefs().setInt(keys::vsync, vsync);
  QualitySettings::setVSyncCount(vsync);
}

void Settings::TextureQuality(int textureQuality) {
  prefs().setInt(keys::textureQuality, textureQuality);
  QualitySettings::setMasterTextureLimit(textureQuality);
}

void Settings::SetBlendWeights(int weights) {
  // Stored before it is applied, because applyBlendWeights takes no argument and reads the store.
  // Anisotropic filtering and shadow projection depend on the same order.
  prefs().setInt(keys::blendWeights, weights);
  applyBlendWeights();
}

void Settings::SetAnisotropicFiltering(int Filtering) {
  prefs().setInt(keys::anisotropicFiltering, Filtering);
  applyAnisotropicFiltering();
}

void Settings::SetShadowCascades(int cascades) {
  prefs().setInt(keys::shadowCascades, cascades);
  // Turns the index back into a count, the reverse of the halving in recordDefaults: 0, 1 and 2
  // give 0, 2 and 4 cascades.
  QualitySettings::setShadowCascades(2 * cascades);
}

void Settings::SetShadowProjection(int projection) {
  prefs().setInt(keys::shadowProjection, projection);
  applyShadowProjection();
}

// ---- sliders

void Settings::SetAmbientLight() {
  // The operation gets no argument and reads the slider itself, so without a slider there is
  // nothing to apply or store.
  if (!brightnessSlider) return;
  const float a = brightnessSlider->value();
  applyAmbientLight(a);
  prefs().setFloat(keys::ambientLight, a);
}

void Settings::SetVolume() {
  if (!volumeSlider) return;
  engine::AudioListener::setVolume(volumeSlider->value());
  prefs().setFloat(keys::volume, volumeSlider->value());
}

// The 0 replaces the stored volume, so the silence lasts into the next start and the earlier
// volume is not remembered.
void Settings::Mute() {
  engine::AudioListener::setVolume(0);
  prefs().setFloat(keys::volume, 0);
  show(volumeSlider, 0.0f);
}

void Settings::SetShadowDistance() {
  if (!shadowDistanceSlider) return;
  const float distance = shadowDistanceSlider->value();
  // The engine gets the exact distance and the store the cut one: 62.7 applies as 62.7 now and as
  // 62 once it is restored.
  QualitySettings::setShadowDistance(distance);
  prefs().setInt(keys::shadowDistance, map::wholeNumber(distance));
}

// index must be 0 to 3, a row of kCameraSettings. The class-wide value is set from the slider and
// then stored, so the two agree.
void Settings::storeCameraSetting(size_t index) {
  const CameraSetting& s = kCameraSettings[index];
  const engine::Ref<engine::ui::Slider>& slider = this->*s.slider;
  if (!slider) return;
  *s.value = slider->value();
  prefs().setFloat(s.key, *s.value);
}

void Settings::SetCamMoveSpeed() { storeCameraSetting(0); }
void Settings::SetCamZoomSpeed() { storeCameraSetting(1); }
void Settings::SetCamMouseSensitivity() { storeCameraSetting(2); }
void Settings::SetCamClampAngle() { storeCameraSetting(3); }

// ---- panels and the menu

void Settings::findPanels() {
  engine::World& w = object().world();
  // Found by name only while shown; references from the scene stand in for hidden ones.
  if (engine::Object* o = w.findByName("General panel")) generalPanel = o;
  if (engine::Object* o = w.findByName("Music panel")) musicPanel = o;
  if (engine::Object* o = w.findByName("Lighting panel")) lightingPanel = o;
  if (engine::Object* o = w.findByName("Camera panel")) cameraPanel = o;
  // The general panel is left out and stays as the scene has it.
  for (const engine::ObjectRef* panel : {&musicPanel, &lightingPanel, &cameraPanel})
    if (*panel) (*panel)->setShown(false);
  // Assigned even when nothing is found, so the menu has to be shown when start runs. Left empty,
  // it makes showMenu skip the menu.
  settingsMenu = w.findByName("Settings menu content");
  // Hidden only after the lookups above, since a panel inside a hidden menu might no longer be
  // found by name.
  if (settingsMenu) settingsMenu->setShown(false);
}

// chosen must be one of the four members themselves, because the loop tells it apart by address. A
// copy would match none of them, and the chosen panel would be hidden and then shown again. If
// chosen is empty, the other panels are still hidden.
void Settings::showPanel(const engine::ObjectRef& chosen) {
  for (const engine::ObjectRef* panel : {&generalPanel, &musicPanel, &lightingPanel, &cameraPanel})
    if (*panel && panel != &chosen) (*panel)->setShown(false);
  if (chosen) chosen->setShown(true);
}

void Settings::GeneralPanelActive() { showPanel(generalPanel); }
void Settings::MusicPanelActive() { showPanel(musicPanel); }
void Settings::LightningPanelActive() { showPanel(lightingPanel); }
void Settings::CameraPanelActive() { showPanel(cameraPanel); }

// The unit shop is shown exactly when the menu is not. With multiplayer set, timeScale is ignored
// and game time runs on behind the open menu.
void Settings::showMenu(bool open, float timeScale) {
  if (!multiplayer) engine::Time::setTimeScale(timeScale);
  if (settingsMenu) settingsMenu->setShown(open);
  if (UnitShop) UnitShop->setShown(!open);
}

void Settings::openSettingsMenu() { showMenu(true, 0); }
void Settings::closeSettingsMenu() { showMenu(false, 1); }
// Hides the menu but leaves game time stopped, where closeSettingsMenu sets it running at 1.
void Settings::closeSettingsStartMenu() { showMenu(false, 0); }

}  // namespace game
