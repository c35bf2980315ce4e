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
  fuzz::TextAndFile in = fuzz::SplitAtNul(data, size);
  fuzz::WriteInput("lists/sounds.tx", in.text, in.textSize);
  fuzz::WriteFilePart("sounds/x.wav", in);

  AudioSoftMixer mixer(44100);
  InitSoundOnDevice(&mixer);
  fuzz::RequireReached(SoundDeviceOpen(), "a sound device");
  fuzz::RequireReached(fuzz::Opens("lists\\sounds.tx"), "lists\\sounds.tx");
  if (in.file) fuzz::RequireReached(fuzz::Opens("sounds\\x.wav"), "sounds\\x.wav");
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
