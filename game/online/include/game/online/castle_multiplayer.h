#pragma once
// A player's castle in the online battle. Both castles exist on both devices: on its owner's
// device a castle is the player's controller (gold, troop buttons, deployment); wherever it is,
// the master castle keeps the score (strengths, kills, the end). The master client decides every
// unit, every castle part and the end; the client asks by remote call and shows what it is told.
#include <string>
#include <vector>

#include "engine/core/class_wide.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/net/world/network_streamed.h"
#include "game/core/troop.h"
#include "game/online/box_select_units.h"
#include "game/online/castle_part.h"
#include "game/online/game_ui.h"

namespace game {

class Unit;

class CastleMultiplayer : public engine::Component, public engine::net::NetworkStreamed {
 public:
  // ---- per castle template
  std::vector<Troop> troops;
  std::vector<CastlePart> castleParts;
  engine::ObjectRef skeleton;      // unit template that wizards summon
  float maxGold = 0;
  float goldDelay = 0;             // seconds between payments
  float goldAmount = 0;            // gold per payment
  engine::ObjectRef spawnEffect;
  bool ownHalfOnly = false;
  bool highlightSelectedButton = false;
  engine::Color buttonHighlight;
  float bombLoadingSpeed = 0;      // share of a full charge per second
  float bombRange = 0;             // blast diameter [m]
  engine::ObjectRef bombExplosion;
  std::string clientCastle;
  std::string masterClientCastle;
  std::string clientUnit;
  std::string masterClientUnit;
  engine::Color clientColor;
  engine::Color masterClientColor;
  engine::Color loseColor;
  engine::Color victoryColor;
  std::string toggleSelectionMode;  // key
  std::string clearSelection;       // key
  engine::ObjectRef spawnCircle;

  // The castle this device owns; empty once it is removed.
  static inline engine::ClassWide<engine::ObjectRef> LocalCastle{nullptr};
  // Remote calls refused on this device (wrong sender, target or arguments).
  static inline engine::ClassWide<int> refusedRemoteCalls{0};

  // ---- run-time
  bool master = false;
  engine::Ref<GameUI> gameUI;
  engine::Ref<BoxSelectUnits> boxSelection;  // switched on exactly in selection mode
  float masterCastleStrengthStart = 0;
  float clientCastleStrengthStart = 0;
  float masterCastleStrength = 0;
  float clientCastleStrength = 0;
  float lastMasterCastleStrength = 0;
  float lastClientCastleStrength = 0;
  float strengthbarSpeedMaster = 0;
  float strengthbarSpeedClient = 0;
  float lastSerializeTime = 0;
  int selectedUnit = 0;
  float gold = 0;
  float battleDuration = 0;
  int masterKills = 0;  // client's units killed
  int clientKills = 0;  // master's units killed
  float clickTime = 0;
  float bombProgress = 0;
  bool battleEnded = false;
  bool selectionMode = false;

  void created() override;
  void update() override;

  // ---- match start and controller
  void Initialize();
  void AddGold();
  void SelectUnit(int index);
  void UpdateUnitButtons();
  void TrySpawn();
  bool CanSpawn(float xPos);
  void SpawnUnit(engine::Vec3 position, bool masterClient, int selected);
  void ClientSpawn(engine::Vec3 position, int selected);
  engine::Vec3 MousePositionInWorld(bool groundOnly);
  bool CompareTag(const std::string& tag) const;
  bool IsPointerOverUIObject() const;
  engine::Routine GoldWarning();
  engine::Routine EnemySide(int side);

  // ---- bomb
  void PlaceBomb();
  void UpdateBombRange();
  void SpawnBombMaster(engine::Vec3 position);
  void BombRPC(engine::Vec3 position);
  void SpawnBomb(engine::Vec3 spawnPosition, const std::string& targetTag);

  // ---- selection mode and move orders
  void ChangeSelectionMode();
  void ClearSelection();
  std::vector<Unit*> SelectedUnits() const;
  void MoveSelected(engine::Vec3 targetPosition, const std::vector<Unit*>& units);
  void MoveSelectedRPC(engine::Vec3 targetPosition, std::vector<int32_t> ids);
  void CheckSelectionModeLabel();
  engine::Routine SelectionModeLabel();

  // ---- score and end
  void CollectCastleStrengths(bool initialization);
  float TotalStrength() const;
  void AttackCastle(engine::Object* castlePart, float damage);
  void CheckCastle(int castlePartIndex);
  void DestroyCastlePart(int castlePartIndex);
  void EstimateCastleStrength(float strengthMasterCastle, float strengthClientCastle);
  float Speed(float castleStrength, float lastCastleStrength) const;
  void DestroyUnit(engine::Object* unit, const std::string& type, engine::Object* dieEffect);
  void UnitKilled(const std::string& tag, const std::string& type);
  void KillNotification(const std::string& unitType);
  void ClientKillNotification(std::string type);
  void EndBattle(bool masterWon);
  void EndBattleClient(float duration, bool masterWon, int masterKillCount, int clientKillCount);
  void EndBattleLocally(float duration, bool masterWon, int masterKillCount, int clientKillCount);
  void Disconnect();

  // Owned here and this device is the master client, or owned by the other device here on the
  // client: the castle that keeps the score.
  bool isMasterCastle() const;
  bool ownedHere() const;

  void writeStream(engine::net::StreamWriter& out) override;
  void readStream(engine::net::StreamReader& in) override;

  static void describe(engine::Fields<CastleMultiplayer>& f);

 private:
  void controllerStep();
  bool touchMoveMode() const;
  bool aimingBomb() const;
  void chargeBomb();
  void orderMove();
  void selectionKeys();
  void scoreStep();
  void addTroopButtons();
  void colourFlags();
  // The castle copy that the master client runs for the client: checks the call's sender.
  bool acceptFromClientCastleOwner(std::string_view method);
  bool acceptFromMaster(std::string_view method);
  bool validTroop(int index) const;

  bool initialized_ = false;
};

}  // namespace game
