// The sound list over arbitrary text, with one wave file of arbitrary bytes
// that the list may name ("x.wav"). Input: the list text, a NUL, the wave.
// The loader must finish, keep within its capacity and answer FindSound.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AudioSoftMixer.h"

namespace {

bool gReady = false;

void Setup() {
  fuzz::EnterTempFolder("fuzz_soundlist");
  if (::mkdir("lists", 0700) != 0 || ::mkdir("sounds", 0700) != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t listSize = split ? size_t(split - data) : size;
  fuzz::WriteInput("lists/sounds.tx", data, listSize);
  if (split) fuzz::WriteInput("sounds/x.wav", split + 1, size - listSize - 1);
  else std::remove("sounds/x.wav");

  AudioSoftMixer mixer(44100);
  InitSoundOnDevice(&mixer);
  fuzz::RequireReached(SoundDeviceOpen(), "a sound device");
  fuzz::RequireReached(fuzz::Opens("lists\\sounds.tx"), "lists\\sounds.tx");
  if (split) fuzz::RequireReached(fuzz::Opens("sounds\\x.wav"), "sounds\\x.wav");
  SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
  ClearSoundList();
  LoadSoundList("lists\\sounds.tx");
  if (SoundCount() < 0 || SoundCount() > kSoundListCapacity) __builtin_trap();
  if (SoundCount() > SampleCount()) __builtin_trap();
  int s = FindSound("x");
  VoiceHandle h = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  UpdateSound(1.0 / 30);
  StopVoice(h);
  ShutdownSound();
  return 0;
}
