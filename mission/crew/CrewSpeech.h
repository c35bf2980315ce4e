#pragma once
#include "engine/sound/AudioMixer.h"

// The crew's speech channel: to say (pause 0.05 s), to queue (pause 0), to
// cancel with stopping, and whether an id is still to be played. The
// defaults reach the mixer's speech channel (say and queue through the
// mission's output); tests record.
struct CrewSpeech {
  void (*say)(SpeechId id);
  void (*enqueue)(SpeechId id);
  void (*sayNow)(SpeechId id);
  // Said only while nothing is queued.
  void (*sayIfIdle)(SpeechId id);
  void (*cancel)(SpeechId id);
  bool (*isPending)(SpeechId id);
  bool (*isQueued)(SpeechId id);
  void (*setEnabled)(bool enabled);
  bool (*isEnabled)();
};
extern CrewSpeech gCrewSpeech;
CrewSpeech DefaultCrewSpeech();
