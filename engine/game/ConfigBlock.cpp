/*
 * Converts a ConfigBlock to and from a byte image of fixed size and keeps that image in a file.
 * EncodeConfigBlock and DecodeConfigBlock must visit the same fields in the same order and widths,
 * filler included, so a change to one needs the same change in the other. Decoded values pass
 * through ClampConfigBlock before the caller sees them. ReadConfigFile falls back to
 * SetConfigDefaults when the file cannot be used.
 */
#include "engine/game/ConfigBlock.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/BinaryIO.h"
#include "engine/core/Log.h"
#include "platform/Paths.h"

namespace {

void ClampUnit(double& v, double fallback) {
  // NaN has to be caught first, since it fails both comparisons below and would pass through. Only
  // NaN takes the fallback; 1.4 becomes 1 and -3 becomes 0.
  if (std::isnan(v)) v = fallback;
  if (v < 0.0) v = 0.0;
  if (v > 1.0) v = 1.0;
}

// Replaces an out-of-range value with the fallback, not with the nearest limit: a terrainDetail of
// 9 becomes 2, not 4.
void ClampInt(int32_t& v, int32_t lo, int32_t hi, int32_t fallback) {
  if (v < lo || v > hi) v = fallback;
}

void Flag(int32_t& v) { v = v != 0; }
void Flag(uint8_t& v) { v = v != 0; }

// Text read from a file may fill its whole array, so the last byte is given up to guarantee an
// end. The capacity must be at least 1.
void Terminate(char* text, size_t capacity) { text[capacity - 1] = '\0'; }

void EncodeRequest(ByteWriter& w, const MissionRequest& r) {
  w.I32(r.weather);
  w.I32(r.timeOfDay);
  w.I32(r.missionIndex);
  w.I32(r.timeLimit);
  w.I32(r.startPosition);
  w.I32(r.physicsMode);
  w.I32(r.crashes);
}

void DecodeRequest(ByteReader& r, MissionRequest& m) {
  m.weather = r.I32();
  m.timeOfDay = r.I32();
  m.missionIndex = r.I32();
  m.timeLimit = r.I32();
  m.startPosition = r.I32();
  m.physicsMode = r.I32();
  m.crashes = r.I32();
}

}  // namespace

void SetConfigDefaults(ConfigBlock& b) {
  // Zeroes everything, so fields not named below default to 0. It also wipes the request, which is
  // why lastRequest is then assigned a fresh MissionRequest.
  std::memset(&b, 0, sizeof b);
  b.lastRequest = MissionRequest{};
  b.effectsVolume = b.speechVolume = b.musicVolume = 0.7;
  b.terrainFactor = 0.5;
  b.terrainDetail = 2;
  b.treeDetail = 0.5;
  b.viewRange = 0.5;
  b.lensFlare = 1;
  b.poles = 1;
  b.objectDensity = 0.5;
  b.show2dInstruments = 1;
  b.showConsole = 1;
  b.loadingStepTotal = kDefaultLoadingStepTotal;
}

void EncodeConfigBlock(const ConfigBlock& b, uint8_t out[kConfigBlockSize]) {
  ByteWriter w(out, kConfigBlockSize);
  EncodeRequest(w, b.lastRequest);
  // Filler: the seven integers of the request take 28 bytes, and these four bring the first double
  // to offset 32. The decoder skips them.
  w.I32(0);
  w.F64(b.effectsVolume);
  w.F64(b.speechVolume);
  w.F64(b.musicVolume);
  w.F64(b.terrainFactor);
  w.I32(b.terrainDetail);
  w.I32(0);
  w.F64(b.treeDetail);
  w.F64(b.viewRange);
  w.I32(b.lensFlare);
  w.I32(b.poles);
  w.F64(b.objectDensity);
  for (int32_t v : b.axisSource) w.I32(v);
  for (int32_t v : b.axisInvert) w.I32(v);
  w.I32(b.controlPreset);
  w.U8(b.show2dInstruments);
  w.U8(b.showConsole);
  w.Zeros(2);
  w.I32(b.loadingStepTotal);
  w.I32(b.nextPilotId);
  w.I32(b.highScoreCount);
  // All entries are written whatever highScoreCount says, which keeps the image the same size.
  for (const HighScoreEntry& e : b.highScores) {
    w.Bytes(e.name, sizeof e.name);
    w.Bytes(e.rankName, sizeof e.rankName);
    w.I32(e.flightTime);
    w.I32(e.status);
    w.I32(e.score);
    w.I32(e.pilotId);
  }
  for (int32_t v : b.missionDone) w.I32(v);
}

// Repairs field by field, so one bad value does not cost the user the remaining settings.
void ClampConfigBlock(ConfigBlock& b) {
  Flag(b.lastRequest.timeLimit);
  Flag(b.lastRequest.crashes);
  ClampInt(b.lastRequest.physicsMode, 0, 1, 1);
  ClampUnit(b.effectsVolume, 0.7);
  ClampUnit(b.speechVolume, 0.7);
  ClampUnit(b.musicVolume, 0.7);
  ClampUnit(b.terrainFactor, 0.5);
  ClampInt(b.terrainDetail, 0, 4, 2);
  ClampUnit(b.treeDetail, 0.5);
  ClampUnit(b.viewRange, 0.5);
  Flag(b.lensFlare);
  Flag(b.poles);
  ClampUnit(b.objectDensity, 0.5);
  for (int32_t& v : b.axisSource) ClampInt(v, 0, 10, 0);
  for (int32_t& v : b.axisInvert) Flag(v);
  ClampInt(b.controlPreset, 0, 5, 5);
  Flag(b.show2dInstruments);
  Flag(b.showConsole);
  // The loading bar divides by it.
  if (b.loadingStepTotal < 1) b.loadingStepTotal = kDefaultLoadingStepTotal;
  if (b.nextPilotId < 0) b.nextPilotId = 0;
  if (b.highScoreCount < 0) b.highScoreCount = 0;
  // Together with the line above it keeps the count between 0 and the capacity, so a loop bounded
  // by it stays inside highScores.
  if (b.highScoreCount > kHighScoreCapacity) b.highScoreCount = kHighScoreCapacity;
  for (HighScoreEntry& e : b.highScores) {
    Terminate(e.name, sizeof e.name);
    Terminate(e.rankName, sizeof e.rankName);
    if (e.flightTime < 0) e.flightTime = 0;
    ClampInt(e.status, 0, 2, 0);
  }
  for (int32_t& v : b.missionDone) Flag(v);
}

// Works on a local block and assigns out only at the end, so a failed decode leaves the caller's
// block untouched.
bool DecodeConfigBlock(const uint8_t* data, size_t size, ConfigBlock& out) {
  if (!data || size != kConfigBlockSize) return false;
  ConfigBlock b;
  std::memset(&b, 0, sizeof b);
  ByteReader r(data, size);
  DecodeRequest(r, b.lastRequest);
  r.Skip(4);
  b.effectsVolume = r.F64();
  b.speechVolume = r.F64();
  b.musicVolume = r.F64();
  b.terrainFactor = r.F64();
  b.terrainDetail = r.I32();
  r.Skip(4);
  b.treeDetail = r.F64();
  b.viewRange = r.F64();
  b.lensFlare = r.I32();
  b.poles = r.I32();
  b.objectDensity = r.F64();
  for (int32_t& v : b.axisSource) v = r.I32();
  for (int32_t& v : b.axisInvert) v = r.I32();
  b.controlPreset = r.I32();
  b.show2dInstruments = r.U8();
  b.showConsole = r.U8();
  r.Skip(2);
  b.loadingStepTotal = r.I32();
  b.nextPilotId = r.I32();
  b.highScoreCount = r.I32();
  for (HighScoreEntry& e : b.highScores) {
    r.Bytes(e.name, sizeof e.name);
    r.Bytes(e.rankName, sizeof e.rankName);
    e.flightTime = r.I32();
    e.status = r.I32();
    e.score = r.I32();
    e.pilotId = r.I32();
  }
  for (int32_t& v : b.missionDone) v = r.I32();
  // The reader must have met no error and must end exactly at the block's size, which also catches
  // a field list here that no longer adds up to kConfigBlockSize.
  if (!r.Ok() || r.Offset() != kConfigBlockSize) return false;
  ClampConfigBlock(b);
  out = b;
  return true;
}

int ReadConfigFile(const char* path, ConfigBlock& block) {
  // Set before the file is opened, so block is usable even when 0 is returned. A file that cannot
  // be read returns quietly; only a damaged one is logged.
  SetConfigDefaults(block);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  if (!DecodeConfigBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), block)) {
    char line[160];
    std::snprintf(line, sizeof line, "%s is damaged (%zu bytes), using the default settings",
                  path, bytes.size());
    Log(line);
    SetConfigDefaults(block);
    return 0;
  }
  return 1;
}

// Encodes the values as they are, without clamping; range checks happen on reading. Returns 1 on
// success and 0 after logging a failed write.
int WriteConfigFile(const char* path, const ConfigBlock& block) {
  uint8_t image[kConfigBlockSize];
  EncodeConfigBlock(block, image);
  if (!WriteFileAtomic(path, image, sizeof image)) {
    char line[160];
    std::snprintf(line, sizeof line, "Could not write %s", path);
    Log(line);
    return 0;
  }
  return 1;
}
