#pragma once
// The player's side of a campaign battle: gold and income, the deploy buttons, choosing and
// placing troops, the gold warning, the bomb, and the selection rectangle for move orders.
// Sits on the object "Manager" beside the battle manager.
//
// Each frame's update first turns the pointer and the keys into intents (place a troop here, drop
// the bomb there, select what the rectangle holds), moving only the controls' own state: aiming,
// the rectangle, the drag preview. Then it carries the intents out: pays, spawns, blasts, selects.
// The drawing pass only draws.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "game/core/screen_box.h"
#include "game/core/troop.h"

namespace game {

struct PointerFrame;

class CharacterManager : public engine::Component {
 public:
  static inline engine::ClassWide<int> startGold{500};
  std::string rectangleStyle;        // style of the selection rectangle
  engine::ObjectRef newUnitEffect;   // effect template where a unit is placed
  std::string cursorTexture;         // normal cursor (a cursor name or picture, see Platform::setCursor)
  std::string cursorTexture1;        // cursor in selection mode
  bool highlightSelectedButton = false;
  engine::Color buttonHighlight;
  engine::ObjectRef button;          // deploy button template
  float bombLoadingSpeed = 0;        // share of a full charge per second
  float BombRange = 0;               // blast diameter [m]; also the aiming light's spot angle
  engine::ObjectRef bombExplosion;
  std::string deselectKey;
  bool mobileDragInput = false;
  bool originalPreviewSize = false;
  int dragPreviewSize = 0;           // side of the square drag preview [interface units]
  std::vector<Troop> troops;
  static inline engine::ClassWide<int> gold{0};
  static inline engine::ClassWide<engine::ObjectRef> target{engine::ObjectRef{}};  // the click marker
  engine::Vec2 mouseDownPos{0, 0};
  engine::Vec2 mouseLastPos{0, 0};
  bool visible = false;
  bool isDown = false;
  std::vector<engine::ObjectRef> knights;
  int selectedUnit = 0;
  engine::ObjectRef goldText;
  engine::ObjectRef goldWarning;
  engine::ObjectRef addedGoldText;
  engine::ObjectRef characterList;
  engine::ObjectRef characterList2;
  engine::ObjectRef characterParent;
  engine::ObjectRef selectButton;
  engine::ObjectRef bombLoadingBar;
  engine::ObjectRef bombButton;
  float bombProgress = 0;
  bool isPlacingBomb = false;
  engine::ObjectRef bombRange;       // the aiming spot light
  bool canDrag = false;
  engine::ObjectRef dragPreview;
  static inline engine::ClassWide<bool> selectionMode{false};

  void created() override;
  void start() override;
  void update() override;
  void onGui() override;

  void addCharacterButtons();
  void selectUnit(int unit);
  void placeBomb();
  void selectCharacters();
  void AddGold();
  void CreateUnit(const engine::RaycastHit& hit);
  bool IsPointerOverUIObject() const;
  engine::Routine GoldWarning();
  engine::Routine AddedGoldText();

  static void describe(engine::Fields<CharacterManager>& f);

 private:
  // What the player asked for in one frame, in the order it is carried out.
  struct Intents {
    bool warnIfShort = false;                         // a press away from the interface
    std::optional<engine::RaycastHit> placeAt;        // a click on the field that may deploy
    std::optional<engine::Vec3> bombAt;               // the bomb dropped here
    bool deselect = false;
    bool toggleSelection = false;
    std::optional<engine::RaycastHit> dropPreviewAt;  // a drag let go over the field
    std::optional<ScreenBox> selectInside;            // the rectangle as it stands
  };
  Intents readIntents(const PointerFrame& pointer);
  void carryOut(const Intents& intents);

  void chargeBomb();
  void blast(const engine::Vec3& point);
  void cancelAiming();
  void deselectAll();
  void selectInside(const ScreenBox& box);
  int chosenCost() const;
  bool validTroop(int unit) const;
};

}  // namespace game
