// Selection mode and move orders of the castle: the player selects own units with the rectangle
// and sends them to a point on the ground. The master client gives every order; the client asks
// for its own by remote call, naming the units by network id.
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/world/net_math.h"
#include "engine/ui/image.h"
#include "finite_vector.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/mobile_multiplayer.h"
#include "game/online/online_service.h"
#include "game/online/unit.h"
#include "ui_text.h"

namespace game {

using engine::Vec3;
namespace net = engine::net;

namespace {

constexpr int kPrimary = 0;
constexpr float kQuickClick = 0.3f;         // a press released sooner than this is a click [s]
constexpr double kSelectionLabelShownFor = 1;
constexpr engine::Color kOn{1, 0, 0, 1};
constexpr engine::Color kOff{1, 1, 1, 1};

}  // namespace

bool CastleMultiplayer::touchMoveMode() const { return boxSelection && boxSelection->Moving(); }

// When a selection box exists, its enabled flag decides the new state and selectionMode only
// mirrors it. Without a box, selectionMode itself is flipped.
void CastleMultiplayer::ChangeSelectionMode() {
  const bool on = boxSelection ? !boxSelection->enabled() : !selectionMode;
  if (boxSelection) {
    boxSelection->setEnabled(on);
    // A drag cut short by the switch leaves no rectangle behind.
    if (!on && boxSelection->isSelecting) {
      boxSelection->isSelecting = false;
      boxSelection->ChangeBoxState();
    }
  }
  selectionMode = on;
  if (gameUI) online::setImageColor(gameUI->selectionButton.get(), on ? kOn : kOff);
  if (!on) {
    ClearSelection();
    if (gameUI) online::setShown(gameUI->boxSelectTarget.get(), false);
  }
  engine::Object* touch = object().world().findByName("Mobile multiplayer");
  if (auto* mobile = touch ? touch->get<MobileMultiplayer>() : nullptr) {
    // Deploy mode and selection mode exclude each other, so entering selection ends deploying. The
    // camera flag is written after the toggle, which makes the value set here the final one.
    if (on && MobileMultiplayer::deployMode) mobile->ToggleDeployMode();
    MobileMultiplayer::camEnabled = !selectionMode;
  }
}

// Clears the flag on every unit in the world, whichever side it belongs to.
void CastleMultiplayer::ClearSelection() {
  for (Unit* unit : object().world().findAllComponents<Unit>()) unit->selected = false;
}

std::vector<Unit*> CastleMultiplayer::SelectedUnits() const {
  std::vector<Unit*> out;
  for (Unit* unit : object().world().findAllComponents<Unit>())
    if (unit->selected) out.push_back(unit);
  return out;
}

void CastleMultiplayer::orderMove() {
  engine::Object* marker = gameUI ? gameUI->boxSelectTarget.get() : nullptr;
  if (marker && !marker->shownSelf()) marker->setShown(true);
  // A zero vector stands for "no hit". The marker is already visible by now, but it moves only
  // once a real point is known.
  const Vec3 p = MousePositionInWorld(true);
  if (p == Vec3(0, 0, 0)) return;  // not the ground: the order is dropped
  if (marker) marker->setPosition(p);
  const std::vector<Unit*> units = SelectedUnits();
  if (master) {
    MoveSelected(p, units);
    return;
  }
  // Pointers mean nothing on the other device, so the units travel as network ids. A unit without
  // a network identity is left out of the order.
  net::IntArray ids;
  for (const Unit* unit : units)
    if (const auto* identity = unit->object().get<net::NetworkIdentity>()) ids.push_back(identity->networkId());
  if (auto* identity = object().get<net::NetworkIdentity>())
    identity->rpc("MoveSelectedRPC", net::RpcTarget::MasterClient,
                  {net::NetValue(net::toNet(p)), net::NetValue(std::move(ids))});
}

void CastleMultiplayer::MoveSelected(Vec3 targetPosition, const std::vector<Unit*>& units) {
  for (Unit* unit : units)
    if (unit) unit->MoveToClick(targetPosition);
}

// Runs on the master client for an order from the client. The sender is checked first, then the
// target, then each id, and no unit moves before all ids have been sorted.
void CastleMultiplayer::MoveSelectedRPC(Vec3 targetPosition, std::vector<int32_t> ids) {
  if (!acceptFromClientCastleOwner("MoveSelectedRPC")) return;
  if (!online::finite(targetPosition)) {
    online::refuseCall(object(), "MoveSelectedRPC", "the target is not finite");
    return;
  }
  const net::NetWorld* netWorld = online::netOf(object());
  if (!netWorld) return;
  std::vector<Unit*> units;
  size_t skipped = 0;
  // With five ids, of which one names a dead unit and one a unit of the master's, three units are
  // kept and skipped ends at 2.
  for (int32_t id : ids) {
    engine::Object* o = netWorld->find(id);
    Unit* unit = o && !o->isRemoved() ? o->get<Unit>() : nullptr;
    // Only the client's own units take its orders; ids of units that died meanwhile name nothing.
    if (unit && !unit->mastersUnit()) {
      units.push_back(unit);
    } else {
      ++skipped;
    }
  }
  // This only reports the bad ids; unlike the refusals above it does not return, so the remaining
  // units still get their order.
  if (skipped > 0)
    online::refuseCall(object(), "MoveSelectedRPC",
                       std::to_string(skipped) + " of " + std::to_string(ids.size()) +
                           " ids name no unit of the client's; the others move");
  MoveSelected(targetPosition, units);
}

// A quick click in selection mode shows the mode label. A press sets clickTime to 0 and later
// frames add to it: a release after 0.2 s passes the 0.3 s limit, one after 0.4 s does not.
void CastleMultiplayer::CheckSelectionModeLabel() {
  if (selectionMode) {
    const engine::Object* label = gameUI ? gameUI->selectionModeLabel.get() : nullptr;
    if (engine::Input::getMouseButtonDown(kPrimary)) {
      clickTime = 0;
    } else if (clickTime < kQuickClick && engine::Input::getMouseButtonUp(kPrimary) && label && !label->shownSelf()) {
      // Started only while the label is hidden, so a second click during the display cannot start
      // a routine that overlaps the first.
      startRoutine(SelectionModeLabel());
    }
  }
  clickTime += engine::Time::deltaTime();
}

// The reference is held across the wait and asked for its object again afterwards, instead of
// keeping a raw pointer for that second.
engine::Routine CastleMultiplayer::SelectionModeLabel() {
  engine::ObjectRef label = gameUI ? gameUI->selectionModeLabel : engine::ObjectRef();
  if (!label) co_return;
  label->setShown(true);
  co_await engine::WaitSeconds{kSelectionLabelShownFor};
  online::setShown(label.get(), false);
}

// An empty key name means no key is assigned. If both keys go down in one frame, the mode switch
// wins.
void CastleMultiplayer::selectionKeys() {
  if (!toggleSelectionMode.empty() && engine::Input::getKeyDown(toggleSelectionMode)) {
    ChangeSelectionMode();
  } else if (!clearSelection.empty() && engine::Input::getKeyDown(clearSelection)) {
    ClearSelection();
  }
}

}  // namespace game
