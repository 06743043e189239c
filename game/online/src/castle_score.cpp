// The score kept by the master castle: castle part strengths, totals and their stream, kills and
// the end of the battle.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/world/net_math.h"
#include "engine/ui/image.h"
#include "game/online/battle_duration.h"
#include "game/online/castle_multiplayer.h"
#include "game/online/initialize_game.h"
#include "game/online/online_service.h"
#include "ui_text.h"

namespace game {

namespace net = engine::net;

namespace {

// Cuts toward zero instead of rounding: 99.9 reads "99", and a castle with 0.4 left reads "0"
// although it still stands.
std::string wholeNumber(float v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

// The filled part of a bar: 150 of 200 gives 0.75. A start of 0, as on the client before the first
// stream message, gives an empty bar instead of a division by zero.
float share(float value, float start) { return start > 0 ? value / start : 0; }

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

float CastleMultiplayer::TotalStrength() const {
  float total = 0;
  for (const CastlePart& part : castleParts) total += part.strength;
  return total;
}

// Has to run on the master's castle, since "this" is booked as the master's and any other castle
// as the client's. With initialization set, the sums also become the full-bar values that later
// shares are measured against.
void CastleMultiplayer::CollectCastleStrengths(bool initialization) {
  const CastleMultiplayer* firstAtZero = nullptr;
  for (CastleMultiplayer* castle : object().world().findAllComponents<CastleMultiplayer>()) {
    const float s = castle->TotalStrength();
    if (castle == this) {
      masterCastleStrength = s;
      if (initialization) masterCastleStrengthStart = s;
    } else {
      clientCastleStrength = s;
      if (initialization) clientCastleStrengthStart = s;
    }
    if (s <= 0 && !firstAtZero) firstAtZero = castle;
  }
  // Both castles may fall in one frame: the battle ends once, decided by the first found.
  if (firstAtZero && !battleEnded) EndBattle(firstAtZero != this);
}

void CastleMultiplayer::AttackCastle(engine::Object* castlePart, float damage) {
  if (!castlePart || !online::isMasterClient(object())) return;
  for (size_t i = 0; i < castleParts.size(); ++i) {
    CastlePart& part = castleParts[i];
    if (part.castlePart.get() != castlePart) continue;
    // Damage is a rate per second, meant to be applied frame by frame: 10 damage in a 0.02 s frame
    // takes 0.2. The floor at 0 keeps an overkilled part from lowering the castle's total.
    part.strength = std::max(0.0f, part.strength - engine::Time::deltaTime() * damage);
    CheckCastle(static_cast<int>(i));
  }
}

// Announces a part whose strength has reached 0. The call goes to all devices including this one,
// so the master removes the part through the same DestroyCastlePart as the client.
void CastleMultiplayer::CheckCastle(int castlePartIndex) {
  if (castlePartIndex < 0 || static_cast<size_t>(castlePartIndex) >= castleParts.size()) return;
  if (castleParts[static_cast<size_t>(castlePartIndex)].strength > 0) return;
  if (auto* identity = object().get<net::NetworkIdentity>())
    identity->rpc("DestroyCastlePart", net::RpcTarget::All, {net::NetValue(static_cast<int32_t>(castlePartIndex))});
}

void CastleMultiplayer::DestroyCastlePart(int castlePartIndex) {
  if (!acceptFromMaster("DestroyCastlePart")) return;
  if (castlePartIndex < 0 || static_cast<size_t>(castlePartIndex) >= castleParts.size()) {
    online::refuseCall(object(), "DestroyCastlePart", "no castle part " + std::to_string(castlePartIndex));
    return;
  }
  CastlePart& part = castleParts[static_cast<size_t>(castlePartIndex)];
  // The announcement can arrive more than once, because each further hit on a part at 0 sends it
  // again. This flag lets only the first one spawn debris and remove the segment.
  if (part.destroyed) return;
  part.destroyed = true;
  part.strength = 0;
  engine::Object* segment = part.castlePart.get();
  if (!segment) return;
  engine::World& w = object().world();
  // Each device runs this call and makes its own local debris. It must come before the destroy,
  // since it takes its place and rotation from the segment.
  if (part.fractured) w.instantiate(*part.fractured, segment->position(), segment->rotation());
  w.destroy(segment);
}

// Refreshes both strength bars; gameUI must be set. The master sums real part strengths, while the
// client moves its last known values along at the speeds that EstimateCastleStrength worked out.
void CastleMultiplayer::scoreStep() {
  if (master) {
    CollectCastleStrengths(false);
    if (battleEnded) return;
  } else {
    // Estimates between stream messages; never below 0 nor above the start.
    const float dt = engine::Time::deltaTime();
    // The speed is strength lost per second, so a speed of 20 takes 0.4 in a 0.02 s frame. The
    // inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    masterCastleStrength = std::clamp(masterCastleStrength - dt * strengthbarSpeedMaster, 0.0f,
                                      std::max(masterCastleStrengthStart, 0.0f));
    clientCastleStrength = std::clamp(clientCastleStrength - dt * strengthbarSpeedClient, 0.0f,
                                      std::max(clientCastleStrengthStart, 0.0f));
  }
  GameUI& ui = *gameUI;
  // The left side always shows the player's own castle, so the two pairs swap places depending on
  // the device.
  const float own = master ? masterCastleStrength : clientCastleStrength;
  const float ownStart = master ? masterCastleStrengthStart : clientCastleStrengthStart;
  const float other = master ? clientCastleStrength : masterCastleStrength;
  const float otherStart = master ? clientCastleStrengthStart : masterCastleStrengthStart;
  online::setTextUnder(ui.leftCastleStrengthText.get(), wholeNumber(own));
  online::setTextUnder(ui.rightCastleStrengthText.get(), wholeNumber(other));
  online::setImageFill(ui.leftCastleStrengthBar.get(), share(own, ownStart));
  online::setImageFill(ui.rightCastleStrengthBar.get(), share(other, otherStart));
}

void CastleMultiplayer::writeStream(net::StreamWriter& out) {
  // Only the master client's own castle carries the totals.
  if (!master || !ownedHere()) return;
  // The order matters: readStream takes the master's strength first and the client's second.
  out.write(masterCastleStrength);
  out.write(clientCastleStrength);
}

void CastleMultiplayer::readStream(net::StreamReader& in) {
  // Only the client's copy of the master castle reads; the client castle's stream carries nothing.
  if (ownedHere() || !isMasterCastle()) return;
  float m = 0;
  float c = 0;
  if (!in.read(m)) return;
  const bool hasClient = in.read(c);
  // The first message supplies both the start and the current values. Later ones change only the
  // speeds, so the shown strength glides on instead of jumping.
  if (masterCastleStrengthStart == 0) {
    masterCastleStrengthStart = masterCastleStrength = m;
    if (hasClient) clientCastleStrengthStart = clientCastleStrength = c;
  } else {
    // If the second value is missing, the last known one is passed, which gives the client's
    // castle a speed of 0.
    EstimateCastleStrength(m, hasClient ? c : lastClientCastleStrength);
  }
  // Stored only after the estimate, which needs the time and strengths of the previous message.
  lastSerializeTime = static_cast<float>(engine::Time::time());
  lastMasterCastleStrength = m;
  if (hasClient) lastClientCastleStrength = c;
}

void CastleMultiplayer::EstimateCastleStrength(float strengthMasterCastle, float strengthClientCastle) {
  // Two messages read in one frame give no time between them: keep the last estimate.
  if (lastSerializeTime == 0 || static_cast<float>(engine::Time::time()) <= lastSerializeTime) return;
  strengthbarSpeedMaster = Speed(strengthMasterCastle, lastMasterCastleStrength);
  strengthbarSpeedClient = Speed(strengthClientCastle, lastClientCastleStrength);
}

// Positive while the castle is losing strength: from 100 to 90 in 0.5 s gives 20 per second.
float CastleMultiplayer::Speed(float castleStrength, float lastCastleStrength) const {
  const float elapsed = static_cast<float>(engine::Time::time()) - lastSerializeTime;
  return elapsed > 0 ? (lastCastleStrength - castleStrength) / elapsed : 0;
}

// Only the device that owns the unit carries out the kill. The effect and the count come before
// the destroy because they read the unit's position and tag.
void CastleMultiplayer::DestroyUnit(engine::Object* unit, const std::string& type, engine::Object* dieEffect) {
  // A unit whose removal has begun is not killed twice.
  if (!unit || unit->isRemoved() || !online::owns(*unit)) return;
  net::NetWorld* netWorld = online::netOf(object());
  if (!netWorld) return;
  if (dieEffect)
    netWorld->instantiate(dieEffect->name(), unit->position() + engine::Vec3(0, 2, 0), unit->rotation());
  UnitKilled(unit->tag(), type);
  netWorld->destroy(*unit);
}

void CastleMultiplayer::UnitKilled(const std::string& tag, const std::string& type) {
  // Both counters live in the master castle, which on the master client is this device's own.
  CastleMultiplayer* score = LocalCastle ? LocalCastle->get<CastleMultiplayer>() : nullptr;
  if (!score) score = this;
  // A dead client unit is the master's kill and is labelled here; any other tag counts for the
  // client, who is told by remote call.
  if (tag == clientUnit) {
    ++score->masterKills;
    score->KillNotification(type);
  } else {
    ++score->clientKills;
    if (auto* identity = score->object().get<net::NetworkIdentity>())
      identity->rpc("ClientKillNotification", net::RpcTarget::Others, {net::NetValue(type)});
  }
}

void CastleMultiplayer::KillNotification(const std::string& unitType) {
  if (!gameUI || !gameUI->killLabel) return;
  engine::Object* label = object().world().instantiate(*gameUI->killLabel, gameUI->killList.get(), false);
  online::setTextUnder(label, "ENEMY " + upper(unitType) + " KILLED");
}

void CastleMultiplayer::ClientKillNotification(std::string type) {
  if (!acceptFromMaster("ClientKillNotification")) return;
  KillNotification(type);
}

// Ends the battle here first, which sets battleEnded, then sends the result, and only then tells
// everyone to leave the room. Without a network identity the battle ends on this device alone.
void CastleMultiplayer::EndBattle(bool masterWon) {
  EndBattleLocally(battleDuration, masterWon, masterKills, clientKills);
  auto* identity = object().get<net::NetworkIdentity>();
  if (!identity) return;
  identity->rpc("EndBattleClient", net::RpcTarget::Others,
                {net::NetValue(battleDuration), net::NetValue(masterWon), net::NetValue(static_cast<int32_t>(masterKills)),
                 net::NetValue(static_cast<int32_t>(clientKills))});
  identity->rpc("Disconnect", net::RpcTarget::All);
}

void CastleMultiplayer::EndBattleClient(float duration, bool masterWon, int masterKillCount, int clientKillCount) {
  if (!acceptFromMaster("EndBattleClient")) return;
  if (battleEnded) return;  // one result per battle
  EndBattleLocally(duration, masterWon, masterKillCount, clientKillCount);
}

void CastleMultiplayer::EndBattleLocally(float duration, bool masterWon, int masterKillCount, int clientKillCount) {
  // True when this device's side lost. For the master with masterWon true it compares true with
  // false, giving victory; for the client it compares false with false, giving defeat.
  const bool lost = master == !masterWon;
  if (gameUI) {
    GameUI& ui = *gameUI;
    online::setImageColor(ui.battleResultPanel.get(), lost ? loseColor : victoryColor);
    online::setTextUnder(ui.battleResultTitle.get(), lost ? "DEFEAT" : "VICTORY");
    // The master's kills are the client's losses and the reverse, so one pair of counters fills
    // both lines on either device.
    online::setTextUnder(ui.battleResultKilledEnemies.get(), std::to_string(master ? masterKillCount : clientKillCount));
    online::setTextUnder(ui.battleResultKilledAllies.get(), std::to_string(master ? clientKillCount : masterKillCount));
    online::setTextUnder(ui.battleResultDuration.get(), battleDurationText(duration));
    online::setShown(ui.gamePanel.get(), false);
    online::setShown(ui.battleResultPanel.get(), true);
  }
  engine::World& w = object().world();
  // Every castle is marked, not just this one, because scoreStep and EndBattleClient each test the
  // flag of their own castle.
  for (CastleMultiplayer* castle : w.findAllComponents<CastleMultiplayer>()) castle->battleEnded = true;
  // The castles go with the room; the match start keeps the end.
  if (auto* start = w.findComponent<InitializeGame>()) start->battleEnded = true;
}

void CastleMultiplayer::Disconnect() {
  if (!acceptFromMaster("Disconnect")) return;
  if (net::NetClient* client = online::clientOf(object()); client && client->inRoom()) client->leaveRoom();
}

}  // namespace game
