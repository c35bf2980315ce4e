/*
 * Fills the speech table with functions that reach the mission's output or the mixer's speech
 * channel, and installs it as the default.
 */
#include "mission/crew/CrewSpeech.h"

#include "mission/core/MissionLinks.h"

CrewSpeech DefaultCrewSpeech() {
  CrewSpeech s{};
  s.say = [](SpeechId id) { gMissionOutput.say(static_cast<int>(id)); };
  s.enqueue = [](SpeechId id) { gMissionOutput.enqueue(static_cast<int>(id)); };
  s.sayNow = [](SpeechId id) { gAudioMixer.speech.SayNow(id); };
  s.sayIfIdle = [](SpeechId id) {
    // Goes through gCrewSpeech, not straight to the mission's output, so a replaced say receives
    // these calls too.
    if (gMissionOutput.speechIdle()) gCrewSpeech.say(id);
  };
  s.cancel = [](SpeechId id) { gAudioMixer.speech.Cancel(id, true); };
  s.isPending = [](SpeechId id) { return gAudioMixer.speech.IsPending(id); };
  s.isQueued = [](SpeechId id) { return gAudioMixer.speech.IsQueued(id); };
  s.setEnabled = [](bool enabled) { gAudioMixer.speech.SetEnabled(enabled); };
  s.isEnabled = [] { return gAudioMixer.speech.IsEnabled(); };
  return s;
}
CrewSpeech gCrewSpeech = DefaultCrewSpeech();
