/*
 * Holds the small actions that tie the mission to the helicopter and the hoist cable, and the
 * default function tables through which the mission reports and asks for services. Both tables are
 * filled during static initialisation.
 */
#include "mission/core/MissionLinks.h"

#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "heli/flight/FlightModelData.h"
#include "mission/core/MissionState.h"
#include "mission/sim/MessageConsole.h"

void StandInHelicopter::SetPayload(int slot, const Vec3& position, double mass) {
  // Slots run from 0 to 9; others are ignored.
  if (slot < 0 || slot > 9) return;
  payloadPosition[slot] = position;
  payloadMass[slot] = mass;
}

void StandInHelicopter::Place(const Vec3& position, const Angles& angles) {
  body.position = position;
  body.angles = angles;
  // Keeps the matrix in step with the new position and angles.
  body.UpdateMatrix();
}

void StandInHoistCable::ReleaseLoad() {
  WorldObject* object = load;
  int32_t kind = loadKind;
  // The cable is emptied before the mission's lists change, so a second call does nothing.
  load = nullptr;
  loadKind = 0;
  if (!object) return;
  // Back into the cabin: a hoisted person or cargo object is carried again.
  if (Person* person = kind == 1 ? dynamic_cast<Person*>(object) : nullptr) {
    // Added to the cabin before leaving the field, so the person is never missing from both
    // places.
    gMission.AddVictim(person, kHeliPlace);
    gMission.RemoveVictim(person, kFieldPlace);
  } else {
    gMission.AddCargo(object, kHeliPlace);
    gMission.RemoveCargo(object, kFieldPlace);
  }
}

MissionOutput DefaultMissionOutput() {
  MissionOutput o{};
  // The globals are touched only when a function is called, so the order in which they are
  // constructed does not matter here.
  o.consoleMessage = [](int id) { gMessageConsole.AddMessage(id); };
  o.consoleText = [](const char* text) { gMessageConsole.AddText(text); };
  o.say = [](int id) { gAudioMixer.speech.Say(static_cast<SpeechId>(id)); };
  o.enqueue = [](int id) { gAudioMixer.speech.Enqueue(static_cast<SpeechId>(id), 0.0); };
  o.speechIdle = [] { return gAudioMixer.speech.IsIdle(); };
  return o;
}
MissionOutput gMissionOutput = DefaultMissionOutput();

MissionCoreServices DefaultMissionCoreServices() {
  MissionCoreServices s{};
  // This default returns null, so a caller must test the result or bind its own function first.
  s.config = [] { return static_cast<ConfigBlock*>(nullptr); };
  s.pilotRealism = [] { return 1.0; };
  s.pilotImmortal = [] { return int32_t{0}; };
  s.campaignRunning = [] { return int32_t{0}; };
  s.trainingMission = [] { return int32_t{0}; };
  s.framesDrawn = [] { return int32_t{1000}; };
  s.briefingWindText = [] { return ""; };
  s.setBriefingWind = [](double, double, double) {};
  return s;
}
MissionCoreServices gMissionCoreServices = DefaultMissionCoreServices();
