// The settings file over arbitrary bytes. The file as given must read back
// or give the defaults by its size alone; the same bytes cut or padded to the
// file's size must decode into a block whose every field is in its range and
// that encodes and decodes to itself.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/game/ConfigBlock.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"

namespace {

using fuzz::Check;

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_config");
  if (::mkdir("dat", 0700) != 0) std::abort();
  OpenLog("dat\\kvl2.log", "Log created....");
  gReady = true;
}

bool Unit(double v) { return v >= 0.0 && v <= 1.0; }
bool Flag(int32_t v) { return v == 0 || v == 1; }

void CheckRanges(const ConfigBlock& b) {
  Check(Flag(b.lastRequest.timeLimit) && Flag(b.lastRequest.crashes));
  Check(Flag(b.lastRequest.physicsMode));
  for (double v : {b.effectsVolume, b.speechVolume, b.musicVolume, b.terrainFactor, b.treeDetail,
                   b.viewRange, b.objectDensity})
    Check(Unit(v));
  Check(b.terrainDetail >= 0 && b.terrainDetail <= 4);
  Check(Flag(b.lensFlare) && Flag(b.poles));
  for (int32_t v : b.axisSource) Check(v >= 0 && v <= 10);
  for (int32_t v : b.axisInvert) Check(Flag(v));
  Check(b.controlPreset >= 0 && b.controlPreset <= 5);
  Check(b.show2dInstruments <= 1 && b.showConsole <= 1);
  Check(b.loadingStepTotal >= 1 && b.nextPilotId >= 0);
  Check(b.highScoreCount >= 0 && b.highScoreCount <= kHighScoreCapacity);
  for (const HighScoreEntry& e : b.highScores) {
    Check(std::memchr(e.name, 0, sizeof e.name) && std::memchr(e.rankName, 0, sizeof e.rankName));
    Check(e.flightTime >= 0 && e.status >= 0 && e.status <= 2);
  }
  for (int32_t v : b.missionDone) Check(Flag(v));
}

std::vector<uint8_t> Image(const ConfigBlock& b) {
  std::vector<uint8_t> out(kConfigBlockSize);
  EncodeConfigBlock(b, out.data());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  ConfigBlock defaults;
  SetConfigDefaults(defaults);

  fuzz::WriteInput("dat/kvl2.cfg", data, size);
  fuzz::RequireReached(GameFileExists("dat\\kvl2.cfg"), "dat\\kvl2.cfg");
  ConfigBlock read;
  int ok = ReadConfigFile("dat\\kvl2.cfg", read);
  Check(ok == (size == kConfigBlockSize ? 1 : 0));
  if (ok) CheckRanges(read);
  else Check(Image(read) == Image(defaults));

  // Most inputs miss the one size the file has: decode their bytes anyway.
  std::vector<uint8_t> exact(kConfigBlockSize, 0);
  std::memcpy(exact.data(), data, size < kConfigBlockSize ? size : kConfigBlockSize);
  ConfigBlock b = defaults;
  Check(!DecodeConfigBlock(exact.data(), kConfigBlockSize - 1, b));
  Check(Image(b) == Image(defaults));
  Check(DecodeConfigBlock(exact.data(), kConfigBlockSize, b));
  CheckRanges(b);
  std::vector<uint8_t> image = Image(b);
  ConfigBlock back;
  Check(DecodeConfigBlock(image.data(), image.size(), back));
  Check(Image(back) == image);
  return 0;
}
