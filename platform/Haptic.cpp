/*
 * Finds the first SDL haptic device with a constant-force effect and creates, runs and destroys
 * effects on it. The handle owns the open SDL device until CloseHapticDevice, and effect ids are
 * used together with the handle that created them. A null handle or negative id is turned away, so
 * the result of a failed open or creation can be passed on.
 */
#include "platform/Haptic.h"

#include <SDL.h>

struct HapticDevice {
  SDL_Haptic* haptic;
};

HapticDevice* OpenConstantForceStick() {
  int count = SDL_NumHaptics();
  for (int i = 0; i < count; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    if (SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT) {
      if (SDL_HapticQuery(haptic) & SDL_HAPTIC_GAIN) SDL_HapticSetGain(haptic, 100);
      return new HapticDevice{haptic};
    }
    SDL_HapticClose(haptic);
  }
  return nullptr;
}

void CloseHapticDevice(HapticDevice* device) {
  if (!device) return;
  SDL_HapticClose(device->haptic);
  delete device;
}

int CreateConstantForce(HapticDevice* device, int level) {
  if (!device) return -1;
  SDL_HapticEffect effect;
  SDL_memset(&effect, 0, sizeof effect);
  effect.type = SDL_HAPTIC_CONSTANT;
  effect.constant.type = SDL_HAPTIC_CONSTANT;
  effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
  effect.constant.direction.dir[0] = 0;
  effect.constant.direction.dir[1] = 0;
  effect.constant.length = SDL_HAPTIC_INFINITY;
  // Limited before the cast to 16 bits: 40000 would otherwise wrap to -25536 and push the other
  // way.
  if (level > 32767) level = 32767;
  if (level < -32767) level = -32767;
  effect.constant.level = static_cast<Sint16>(level);
  return SDL_HapticNewEffect(device->haptic, &effect);
}

int RunHapticEffect(HapticDevice* device, int effect, int iterations) {
  if (!device || effect < 0) return 0;
  // SDL reports success as 0, which becomes 1 here. An iteration count of -1 converts to
  // SDL_HAPTIC_INFINITY.
  return SDL_HapticRunEffect(device->haptic, effect, static_cast<Uint32>(iterations)) == 0 ? 1 : 0;
}

void DestroyHapticEffect(HapticDevice* device, int effect) {
  if (device && effect >= 0) SDL_HapticDestroyEffect(device->haptic, effect);
}
