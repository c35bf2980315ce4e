#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/game/MissionResult.h"
#include "mission/RankRecord.h"

// What a save file holds; encoded field by field into kBytes little-endian
// bytes, so the in-memory layout never matters.
struct PilotSaveBlock {
  static constexpr size_t kBytes = 6540;
  static constexpr int kMissionSlots = 200;
  static constexpr int kNameCapacity = 50;

  struct MissionSlot {
    int32_t nextAllowedAt = 0;  // missions-flown count from which it may come again
    int32_t unflown = 1;        // not flown in the current cycle
  };

  char name[kNameCapacity] = "";
  uint8_t immortal = 0;
  uint8_t timeLimit = 1;
  int32_t physicsModel = 0;  // 0 arcade, 1 realistic
  uint8_t crashes = 1;
  uint8_t replayOption = 0;
  float realism = 1.0f;  // 0.5 .. 1.0
  int32_t resultSum[2] = {0, 0};  // objectives achieved, objectives total
  float missionTime = 0.0f;       // s
  float flightTime = 0.0f;        // s
  int32_t score = 0;              // the totals' score field, kept at 0
  int32_t missionsFlown = 0;
  int32_t successfulMissions = 0;
  int32_t trainingMissions = 0;
  int32_t totalScore = 0;
  int32_t status = 2;  // 2 active, 1 retired, 0 dead
  int32_t pilotId = 0;
  MissionSlot missionSlots[kMissionSlots];

  // The new-pilot values of everything but name, options and id.
  void ResetCampaign();
  void Encode(uint8_t out[kBytes]) const;
  // False, with block untouched, unless bytes is exactly kBytes long and every
  // field is sane; why in reason.
  static bool Decode(const void* bytes, size_t size, PilotSaveBlock& block, const char** reason);
};

// The current campaign pilot: where it is saved, its rank and its block.
class Pilot {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kNameBytes = 49;  // what a typed name may take

  Pilot();

  void RefreshRank();
  // 1, or 0 with one log line when the save cannot be written (the old file stays).
  int Save();
  // 1 loaded; 0 when the file is missing or refused, the pilot unchanged.
  int LoadSlot(int slot);
  // Starts a new pilot in a slot; the file on disk is not touched.
  int BeginNew(int slot);
  // Writes the save and the log header of the new pilot; 0 when the save
  // cannot be written.
  int Create(int pilotId);
  // A campaign mission id 0..199, or -1 when the rank has none.
  int PickNextMission();
  void LogMission(MissionResult result, int trainingMission);

  // "saves\save0N.sav" and its log beside it.
  static std::string SavePathOf(int slot);
  std::string LogPath() const;

  char savePath[40] = "";
  RankRecord rank;
  PilotSaveBlock save;

  // The pilot's high-score entry with the status given.
  void InsertScore(int status) const;
};

// The pilot log's header and mission entry, with "\n" line ends.
std::string PilotLogHeader(const PilotSaveBlock& block);
std::string PilotLogEntry(const PilotSaveBlock& block, const MissionResult& result);
// Whole minutes and the seconds left, both cut toward zero.
void SplitMinutes(float seconds, int& minutes, int& restSeconds);
// The log text stored with CR LF line ends.
std::string ToCrLf(const std::string& text);
