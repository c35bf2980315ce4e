#pragma once
#include "engine/math/MathLib.h"
#include "engine/sound/AudioMixer.h"

// Where the helicopter's sounds go: the effects channel with samples found
// by name, and the speech channel for the gear call-outs. The defaults are
// the game's mixer; tests record instead.
struct HelicopterSoundOutput {
  VoiceHandle (*play)(const char* name, double volume, double pitch, const Vec3* position,
                      const Vec3* velocity);
  void (*update)(VoiceHandle voice, double volume, double pitch, const Vec3* position,
                 const Vec3* velocity);
  void (*stop)(VoiceHandle voice);
  bool (*alive)(VoiceHandle voice);
  void (*refresh)(VoiceHandle voice);
  void (*say)(SpeechId id);
  void (*cancel)(SpeechId id);
};

extern HelicopterSoundOutput gHelicopterSound;
HelicopterSoundOutput DefaultHelicopterSound();
