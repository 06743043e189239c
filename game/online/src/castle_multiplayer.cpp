/*
 * Runs a castle of the online battle: set-up, gold, troop buttons, deployment and warnings.
 * created() settles the role of this copy and tags the castle's children; Initialize() later binds
 * the interface, and until then update() does nothing. After that each frame goes to
 * controllerStep() on the owner's copy and to scoreStep() on the copy for which isMasterCastle()
 * holds. A deployment starts in TrySpawn() and ends in SpawnUnit() on the master client, reached
 * directly there or through the ClientSpawn remote call, which checks sender and arguments first.
 */
#include "game/online/castle_multiplayer.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/world/net_math.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "game/controls/cam_controller.h"
#include "game/core/pointer_frame.h"
#include "game/core/troop_buttons.h"
#include "game/online/online_service.h"
#include "finite_vector.h"
#include "game/online/unit.h"
#include "ui_text.h"

namespace game {

using engine::Vec3;
namespace net = engine::net;

namespace {

constexpr float kFirstPaymentAfter = 1;  // game seconds after the start
constexpr double kGoldWarningShownFor = 2;
constexpr double kWrongSideShownFor = 1;
constexpr float kNeutralBand = 2;        // |x| below this belongs to neither player [m]
constexpr float kUnitRaise = 0.25f;      // a deployed unit stands this far above the clicked point [m]
const engine::Color kMasterFlag{1, 0, 0, 1};
const engine::Color kClientFlag{0, 0, 1, 1};

float sign(float x) { return x / std::fabs(x); }  // NaN at 0: matches nothing

}  // namespace

void CastleMultiplayer::describe(engine::Fields<CastleMultiplayer>& f) {
  f.field("troops", &CastleMultiplayer::troops)
      .field("castleParts", &CastleMultiplayer::castleParts)
      .field("skeleton", &CastleMultiplayer::skeleton)
      .field("maxGold", &CastleMultiplayer::maxGold)
      .field("goldDelay", &CastleMultiplayer::goldDelay)
      .field("goldAmount", &CastleMultiplayer::goldAmount)
      .field("spawnEffect", &CastleMultiplayer::spawnEffect)
      .field("ownHalfOnly", &CastleMultiplayer::ownHalfOnly)
      .field("highlightSelectedButton", &CastleMultiplayer::highlightSelectedButton)
      .field("buttonHighlight", &CastleMultiplayer::buttonHighlight)
      .field("bombLoadingSpeed", &CastleMultiplayer::bombLoadingSpeed)
      .field("bombRange", &CastleMultiplayer::bombRange)
      .field("bombExplosion", &CastleMultiplayer::bombExplosion)
      .field("clientCastle", &CastleMultiplayer::clientCastle)
      .field("masterClientCastle", &CastleMultiplayer::masterClientCastle)
      .field("clientUnit", &CastleMultiplayer::clientUnit)
      .field("masterClientUnit", &CastleMultiplayer::masterClientUnit)
      .field("clientColor", &CastleMultiplayer::clientColor)
      .field("masterClientColor", &CastleMultiplayer::masterClientColor)
      .field("loseColor", &CastleMultiplayer::loseColor)
      .field("victoryColor", &CastleMultiplayer::victoryColor)
      .field("toggleSelectionMode", &CastleMultiplayer::toggleSelectionMode)
      .field("clearSelection", &CastleMultiplayer::clearSelection)
      .field("spawnCircle", &CastleMultiplayer::spawnCircle)
      .field("master", &CastleMultiplayer::master)
      .field("gameUI", &CastleMultiplayer::gameUI)
      .field("boxSelection", &CastleMultiplayer::boxSelection)
      .field("masterCastleStrengthStart", &CastleMultiplayer::masterCastleStrengthStart)
      .field("clientCastleStrengthStart", &CastleMultiplayer::clientCastleStrengthStart)
      .field("masterCastleStrength", &CastleMultiplayer::masterCastleStrength)
      .field("clientCastleStrength", &CastleMultiplayer::clientCastleStrength)
      .field("lastMasterCastleStrength", &CastleMultiplayer::lastMasterCastleStrength)
      .field("lastClientCastleStrength", &CastleMultiplayer::lastClientCastleStrength)
      .field("strengthbarSpeedMaster", &CastleMultiplayer::strengthbarSpeedMaster)
      .field("strengthbarSpeedClient", &CastleMultiplayer::strengthbarSpeedClient)
      .field("lastSerializeTime", &CastleMultiplayer::lastSerializeTime)
      .field("selectedUnit", &CastleMultiplayer::selectedUnit)
      .field("gold", &CastleMultiplayer::gold)
      .field("battleDuration", &CastleMultiplayer::battleDuration)
      .field("masterKills", &CastleMultiplayer::masterKills)
      .field("clientKills", &CastleMultiplayer::clientKills)
      .field("clickTime", &CastleMultiplayer::clickTime)
      .field("bombProgress", &CastleMultiplayer::bombProgress)
      .field("battleEnded", &CastleMultiplayer::battleEnded)
      .field("selectionMode", &CastleMultiplayer::selectionMode);
  f.classValue("LocalCastle", &CastleMultiplayer::LocalCastle)
      .classValue("refusedRemoteCalls", &CastleMultiplayer::refusedRemoteCalls);
  f.op("Initialize", &CastleMultiplayer::Initialize)
      .op("SelectUnit", &CastleMultiplayer::SelectUnit)
      .op("TrySpawn", &CastleMultiplayer::TrySpawn)
      .op("PlaceBomb", &CastleMultiplayer::PlaceBomb)
      .op("ChangeSelectionMode", &CastleMultiplayer::ChangeSelectionMode)
      .op("ClearSelection", &CastleMultiplayer::ClearSelection);
  // Remote calls go by these names, so a string passed to rpc(), such as "ClientSpawn" in
  // TrySpawn(), must match its entry here.
  f.remoteOp("ClientSpawn", &CastleMultiplayer::ClientSpawn)
      .remoteOp("DestroyCastlePart", &CastleMultiplayer::DestroyCastlePart)
      .remoteOp("ClientKillNotification", &CastleMultiplayer::ClientKillNotification)
      .remoteOp("EndBattleClient", &CastleMultiplayer::EndBattleClient)
      .remoteOp("Disconnect", &CastleMultiplayer::Disconnect)
      .remoteOp("BombRPC", &CastleMultiplayer::BombRPC)
      .remoteOp("MoveSelectedRPC", &CastleMultiplayer::MoveSelectedRPC);
}

bool CastleMultiplayer::ownedHere() const { return online::owns(object()); }

// Picks the same castle on both devices: on the client, master is false, and so is ownedHere() for
// the opponent's castle.
bool CastleMultiplayer::isMasterCastle() const { return ownedHere() == master; }

void CastleMultiplayer::created() {
  engine::Object& self = object();
  boxSelection = self.get<BoxSelectUnits>();
  if (boxSelection) boxSelection->setEnabled(false);
  if (ownedHere()) {
    LocalCastle = &self;
  } else if (auto* camera = self.getInChildren<CamController>(true)) {
    // Each castle carries its player's camera; only the device's own castle keeps it.
    camera->object().setShown(false);
  }
  // Must be set before the next line, because isMasterCastle() compares ownership with this flag.
  master = online::isMasterClient(self);
  const std::string& tag = isMasterCastle() ? masterClientCastle : clientCastle;
  // Children that are or contain a camera keep their own tag. The others get the castle's tag,
  // from which BoxSelectUnits::Initialize() later reads the side.
  for (engine::Object* child : self.children())
    if (!child->get<engine::Camera>() && !child->getInChildren<engine::Camera>(true)) child->setTag(tag);
  // The castle is created in the lobby and has to survive the load of the game scene.
  self.world().keepAcrossLoads(&self);
}

void CastleMultiplayer::Initialize() {
  // "StartGame" may arrive more than once; the match starts once.
  if (initialized_) return;
  gameUI = object().world().findComponent<GameUI>();
  if (!gameUI) return;
  // Set only once an interface was found, so a call that came too early can be repeated.
  initialized_ = true;
  GameUI& ui = *gameUI;
  // The left bar stands for this device's castle, so the two colours swap between the devices.
  online::setImageColor(ui.leftCastleStrengthBar.get(), master ? masterClientColor : clientColor);
  online::setImageColor(ui.rightCastleStrengthBar.get(), master ? clientColor : masterClientColor);
  if (ownedHere() && master) CollectCastleStrengths(true);
  colourFlags();
  // Both castles share one interface. Only the owner's copy goes on to add buttons and click
  // handlers; otherwise each click would be handled twice.
  if (!ownedHere()) return;

  // A delay of zero or less starts no payments. With a delay of 2 they fall at 1, 3 and 5 seconds.
  if (goldDelay > 0) repeat(kFirstPaymentAfter, goldDelay, [this] { AddGold(); });
  addTroopButtons();
  if (boxSelection) boxSelection->Initialize(ui, *this);
  if (auto* b = ui.selectionButton ? ui.selectionButton->get<engine::ui::Button>() : nullptr)
    b->addClickHandler([this] { ChangeSelectionMode(); });
  if (auto* b = ui.bombButton ? ui.bombButton->get<engine::ui::Button>() : nullptr)
    b->addClickHandler([this] { PlaceBomb(); });
  if (ui.bombRange)
    if (auto* light = ui.bombRange->get<engine::Light>()) light->spotAngle = bombRange;
  online::setShown(ui.boxSelectTarget.get(), false);
}

void CastleMultiplayer::colourFlags() {
  const engine::Color colour = isMasterCastle() ? kMasterFlag : kClientFlag;
  const float side = sign(object().position().x);
  for (engine::Object* flag : object().world().findAllWithTag("Flag")) {
    // A flag belongs to the castle on the same side of x = 0. A flag or castle at exactly 0 gives
    // NaN, which differs from everything, so nothing is coloured.
    if (sign(flag->position().x) != side) continue;
    if (auto* renderer = flag->get<engine::MeshRenderer>(); renderer && !renderer->materials.empty())
      renderer->materials.front().color = colour;
  }
}

void CastleMultiplayer::addTroopButtons() {
  GameUI& ui = *gameUI;
  if (!ui.button) return;
  engine::World& w = object().world();
  for (size_t i = 0; i < troops.size(); ++i) {
    Troop& troop = troops[i];
    const Unit* unit = troop.deployableTroops ? troop.deployableTroops->getInChildren<Unit>(true) : nullptr;
    // Only the first button starts highlighted, in keeping with selectedUnit, which starts at 0. A
    // template without a Unit shows 0 for damage and health.
    const TroopButtonLook look{buttonHighlight, i == 0 && highlightSelectedButton,
                               troopButtonText(troop.troopCosts, engine::formatPlain(unit ? unit->damage : 0), "Health",
                                               engine::formatPlain(unit ? unit->health : 0))};
    engine::Object* b = createTroopButton(w, *ui.button, ui.characterList.get(), false, static_cast<int>(i), troop, look);
    if (auto* button = b->getInChildren<engine::ui::Button>(true)) {
      // The handler keeps a reference instead of the raw pointer, so that it can tell when the
      // button is gone.
      const engine::ObjectRef self(b);
      button->addClickHandler([this, self] {
        if (!self) return;
        try {
          // The button's name carries the troop index: "2" selects troop 2, and a name that does
          // not begin with a number throws. SelectUnit() ignores an index out of range.
          SelectUnit(std::stoi(self->name()));
        } catch (const std::exception&) {
          // A renamed button selects nothing.
        }
      });
    }
  }
  UpdateUnitButtons();
}

// The index -1, which SpawnUnit() takes for the skeleton, is not valid here, so ClientSpawn()
// refuses it.
bool CastleMultiplayer::validTroop(int index) const {
  return index >= 0 && static_cast<size_t>(index) < troops.size();
}

void CastleMultiplayer::SelectUnit(int index) {
  if (!validTroop(index)) return;
  if (highlightSelectedButton) outlineChosenTroop(troops, index);
  selectedUnit = index;
}

void CastleMultiplayer::AddGold() {
  if (gold >= maxGold) return;
  // The last payment is cut to fit: 95 gold plus 10 with a maximum of 100 gives 100.
  gold = std::min(gold + goldAmount, maxGold);
  UpdateUnitButtons();
}

void CastleMultiplayer::UpdateUnitButtons() {
  tintTroopButtonsByPrice(troops, gold);
}

void CastleMultiplayer::update() {
  // This also holds the battle clock still before the match starts and after it has ended.
  if (!gameUI || battleEnded) return;
  battleDuration += engine::Time::deltaTime();
  // On the master client its own castle runs both steps and the opponent's copy neither. On the
  // client its own castle runs the first and the opponent's copy the second.
  if (ownedHere()) controllerStep();
  if (isMasterCastle()) scoreStep();
}

void CastleMultiplayer::controllerStep() {
  const PointerFrame pointer = PointerFrame::read();
  const bool moveMode = touchMoveMode();
  // In touch move mode a primary press does not deploy; it falls to the second branch and gives a
  // move order, provided that selection mode is on.
  if (pointer.pressed && !moveMode) {
    if (!pointer.overInterface && !pointer.overAnyElement()) TrySpawn();
  } else if (selectionMode && (pointer.secondaryPressed || pointer.pressed)) {
    orderMove();
  }
  CheckSelectionModeLabel();
  // Aiming and charging exclude each other: a frame does one or the other.
  if (aimingBomb()) UpdateBombRange();
  else chargeBomb();
  GameUI& ui = *gameUI;
  // A maximum of zero gives an empty bar instead of a division by zero.
  online::setImageFill(ui.goldBar.get(), maxGold > 0 ? gold / maxGold : 0);
  online::setTextUnder(ui.goldText.get(), engine::formatPlain(gold));
  selectionKeys();
}

void CastleMultiplayer::TrySpawn() {
  const PointerFrame pointer = PointerFrame::read();
  // While the bomb is aimed nothing deploys: a press on the field or a unit drops it.
  if (aimingBomb()) {
    if (pointer.hasHit && pointer.hit.object && CompareTag(pointer.hit.object->tag())) SpawnBombMaster(pointer.hit.point);
    return;
  }
  if (!pointer.hitTagged("Battle ground")) return;
  const engine::RaycastHit& hit = pointer.hit;
  // The side is checked before the price, so a press on the wrong half shows that warning even
  // when the gold would not suffice.
  if (!CanSpawn(hit.point.x) || !validTroop(selectedUnit)) return;
  const Troop& troop = troops[static_cast<size_t>(selectedUnit)];
  // The exact price is enough: 50 gold buys a troop that costs 50 and leaves 0.
  if (gold < static_cast<float>(troop.troopCosts)) {
    startRoutine(GoldWarning());
    return;
  }
  engine::World& w = object().world();
  // Made in the local world, so the circle shows on this device only, unlike the unit and its
  // effect, which SpawnUnit() creates over the network.
  if (spawnCircle) w.instantiate(*spawnCircle, hit.point, engine::identityRotation());
  const Vec3 position = hit.point + Vec3(0, kUnitRaise, 0);
  // The master client creates the units of both sides, so the client sends it the position and
  // troop index instead of creating anything itself.
  if (master) {
    SpawnUnit(position, true, selectedUnit);
  } else if (auto* identity = object().get<net::NetworkIdentity>()) {
    identity->rpc("ClientSpawn", net::RpcTarget::MasterClient,
                  {net::NetValue(net::toNet(position)), net::NetValue(static_cast<int32_t>(selectedUnit))});
  }
  // The price is taken here, on the owner's device; the remote call does not carry it.
  gold -= static_cast<float>(troop.troopCosts);
  UpdateUnitButtons();
}

// More than a test: a refusal for the wrong side also starts the EnemySide() warning, so call it
// once per press.
bool CastleMultiplayer::CanSpawn(float xPos) {
  const bool aimingBomb = gameUI && gameUI->bombRange && gameUI->bombRange->shown();
  if (selectionMode || aimingBomb || PointerFrame::read().overInterface) return false;
  if (!ownHalfOnly) return true;
  const float cx = object().position().x;
  // The neutral band is closed to both: a castle at negative x may deploy up to x = -2, one at
  // positive x from x = 2 on, and x = -1 is refused to either. A castle at exactly 0 is not
  // limited.
  if ((xPos > -kNeutralBand && cx < 0) || (xPos < kNeutralBand && cx > 0)) {
    startRoutine(EnemySide(cx < 0 ? 1 : 0));
    return false;
  }
  return true;
}

void CastleMultiplayer::SpawnUnit(Vec3 position, bool masterClient, int selected) {
  net::NetWorld* netWorld = online::netOf(object());
  if (!netWorld) return;
  // The index -1 stands for the skeleton template; any other index outside the troop list creates
  // nothing.
  const engine::Object* unitTemplate = selected == -1       ? skeleton.get()
                                       : validTroop(selected) ? troops[static_cast<size_t>(selected)].deployableTroops.get()
                                                              : nullptr;
  if (!unitTemplate) return;
  // Turned by -90 degrees about y relative to the castle, so a unit's heading follows the rotation
  // of its castle.
  const engine::Quat rotation = object().rotation() * engine::fromEuler(Vec3(0, -90, 0));
  // Networked creation is given the template's name, not the template itself.
  engine::Object* unit = netWorld->instantiate(unitTemplate->name(), position, rotation);
  if (spawnEffect) netWorld->instantiate(spawnEffect->name(), position, engine::identityRotation());
  // Marks the unit as the master client's own. One made for the client keeps the default false, by
  // which Unit::mastersUnit() tells the sides apart.
  if (Unit* spawned = unit && masterClient ? unit->get<Unit>() : nullptr) spawned->local = true;
}

bool CastleMultiplayer::acceptFromClientCastleOwner(std::string_view method) {
  if (!online::isMasterClient(object()) || ownedHere()) {
    online::refuseCall(object(), method, "runs only on the master client's copy of the client castle");
    return false;
  }
  // The sender has to own this castle, so a player can give orders only for their own side.
  return online::acceptCallFrom(object(), online::ownerOf(object()), method);
}

// The counterpart for calls sent by the master client. Without a network client the call is
// dropped before acceptCallFrom() could count it.
bool CastleMultiplayer::acceptFromMaster(std::string_view method) {
  const net::NetClient* client = online::clientOf(object());
  return client && online::acceptCallFrom(object(), client->masterActor(), method);
}

void CastleMultiplayer::ClientSpawn(Vec3 position, int selected) {
  if (!acceptFromClientCastleOwner("ClientSpawn")) return;
  // The arguments come from the other device, so both are checked before the index reaches the
  // troop list or the position reaches a new unit.
  if (!online::finite(position) || !validTroop(selected)) {
    online::refuseCall(object(), "ClientSpawn", "bad position or troop index " + std::to_string(selected));
    return;
  }
  SpawnUnit(position, false, selected);
}

engine::Routine CastleMultiplayer::GoldWarning() {
  // Copied into the routine, so nothing after the wait depends on gameUI still being there.
  engine::ObjectRef warning = gameUI ? gameUI->goldWarning : engine::ObjectRef();
  // A warning already on screen is left alone: more presses neither prolong it nor start a second
  // countdown.
  if (!warning || warning->shownSelf()) co_return;
  warning->setShown(true);
  co_await engine::WaitSeconds{kGoldWarningShownFor};
  online::setShown(warning.get(), false);
}

engine::Routine CastleMultiplayer::EnemySide(int side) {
  if (!gameUI || side < 0 || static_cast<size_t>(side) >= gameUI->wrongSideWarnings.size()) co_return;
  engine::ObjectRef warning = gameUI->wrongSideWarnings[static_cast<size_t>(side)];
  online::setShown(warning.get(), true);
  co_await engine::WaitSeconds{kWrongSideShownFor};
  online::setShown(warning.get(), false);
}

// Returns the zero vector when nothing usable is hit, so callers have to read the origin as no
// hit. With groundOnly a unit under the pointer counts as no hit too.
Vec3 CastleMultiplayer::MousePositionInWorld(bool groundOnly) {
  const PointerFrame pointer = PointerFrame::read();
  if (!pointer.hasHit || !pointer.hit.object) return Vec3(0, 0, 0);
  const std::string& tag = pointer.hit.object->tag();
  if (!CompareTag(tag) || (groundOnly && tag != "Battle ground")) return Vec3(0, 0, 0);
  return pointer.hit.point;
}

// Accepts the ground and the units of both sides, the targets on which an aimed bomb can be
// dropped; the castle tags are not consulted.
bool CastleMultiplayer::CompareTag(const std::string& tag) const {
  return tag == "Battle ground" || tag == clientUnit || tag == masterClientUnit;
}

bool CastleMultiplayer::IsPointerOverUIObject() const { return anyInterfaceElementAt(engine::Input::mousePosition()); }

}  // namespace game
