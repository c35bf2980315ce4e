#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/game/MissionRequest.h"

// One entry of the high-score list (116 bytes on disk).
struct HighScoreEntry {
  char name[50];
  char rankName[50];
  int32_t flightTime;  // seconds
  int32_t status;      // 2 active, 1 retired, 0 dead
  int32_t score;
  int32_t pilotId;
};

constexpr int kHighScoreCapacity = 15;
constexpr int kMissionCapacity = 200;
constexpr size_t kConfigBlockSize = 2696;
constexpr int kDefaultLoadingStepTotal = 2320;

// Everything the menus set and the counters kept between runs; stored as
// "dat\kvl2.cfg" in a fixed little-endian layout of 2,696 bytes.
struct ConfigBlock {
  MissionRequest lastRequest;
  double effectsVolume;
  double speechVolume;
  double musicVolume;
  double terrainFactor;
  int32_t terrainDetail;  // 0..4
  double treeDetail;
  double viewRange;
  int32_t lensFlare;  // 0/1
  int32_t poles;      // 0/1
  double objectDensity;
  int32_t axisSource[4];  // collective, tail rotor, pitch, roll: 0 keys, 1..8 sticks, 9..10 mouse
  int32_t axisInvert[4];
  int32_t controlPreset;  // 0..5
  uint8_t show2dInstruments;
  uint8_t showConsole;
  int32_t loadingStepTotal;
  int32_t nextPilotId;
  int32_t highScoreCount;  // 0..15
  HighScoreEntry highScores[kHighScoreCapacity];
  int32_t missionDone[kMissionCapacity];
};

void SetConfigDefaults(ConfigBlock& block);
// The file image, field by field at the fixed offsets.
void EncodeConfigBlock(const ConfigBlock& block, uint8_t out[kConfigBlockSize]);
// Reads an image of exactly kConfigBlockSize bytes and brings every field
// into its range; false (block untouched) for any other size.
bool DecodeConfigBlock(const uint8_t* data, size_t size, ConfigBlock& block);
// Clamps every field of a block to its range.
void ClampConfigBlock(ConfigBlock& block);

// The file: a missing file gives the defaults silently; a damaged one (not
// exactly 2,696 bytes) the defaults and a log line. Returns 1 when the file
// was read.
int ReadConfigFile(const char* path, ConfigBlock& block);
// Written through a temporary file and a rename; 0 and a log line on failure.
int WriteConfigFile(const char* path, const ConfigBlock& block);
