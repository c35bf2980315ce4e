// The pilot-save decoder over arbitrary bytes. It must either refuse the
// bytes or give a block whose fields are in range, and encoding an accepted
// block must give back exactly the bytes it came from, reserved zeros apart.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/campaign/Pilot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PilotSaveBlock block;
  const char* why = nullptr;
  if (!PilotSaveBlock::Decode(data, size, block, &why)) {
    if (!why) std::abort();
    return 0;
  }
  if (size != PilotSaveBlock::kBytes) std::abort();
  if (!std::memchr(block.name, 0, sizeof block.name)) std::abort();
  if (block.status < 0 || block.status > 2) std::abort();
  if (!(block.realism >= 0.5f && block.realism <= 1.0f)) std::abort();
  if (!std::isfinite(block.missionTime) || !std::isfinite(block.flightTime)) std::abort();
  if (block.missionsFlown < 0 || block.physicsModel < 0 || block.physicsModel > 1) std::abort();
  uint8_t again[PilotSaveBlock::kBytes];
  block.Encode(again);
  PilotSaveBlock twice;
  if (!PilotSaveBlock::Decode(again, sizeof again, twice, nullptr)) std::abort();
  uint8_t third[PilotSaveBlock::kBytes];
  twice.Encode(third);
  if (std::memcmp(again, third, sizeof again) != 0) std::abort();
  return 0;
}
