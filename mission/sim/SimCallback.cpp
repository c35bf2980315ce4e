/*
 * Runs one fixed step of the flight per call: keys, pause and menu questions first, then the
 * world, then the frame packet, and last the crash sequence and leaving. The parts talk through
 * gFlightFlags; a step sets a flag such as leaveRequested and a later one in the same call acts on
 * it, so the numbered order matters. Drawing is recorded only while a frame slot is held, and the
 * simulation goes on without one.
 */
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/game/ConfigBlock.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageIds.h"
#include "engine/sound/AudioMixer.h"
#include "engine/files/ResourceLists.h"
#include "engine/texture/Texture.h"
#include "mission/Simulation.h"
#include "mission/people/Downwash.h"
#include "mission/crew/CrewVoice.h"
#include "mission/procedure/ProcedureErrors.h"
#include "mission/core/MissionState.h"
#include "mission/sim/SimMissionLinks.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/FrameSize.h"
#include "mission/sim/MessageConsole.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "world/areas/AreaServer.h"
#include "world/objects/ObjectGrid.h"
#include "world/sky/Sky.h"
#include "world/trees/TreeManager.h"
#include "world/weather/WeatherServer.h"

// Counts calls, not simulated motion: it also rises while paused or under the leave question, and
// the packet's gameTime with it.
uint32_t gSimStepCount = 0;

namespace {
// The step length is fixed and the callback's own argument is ignored, so 30 calls make one second
// of flight.
constexpr double kStep = 1.0 / 30.0;
constexpr int kRealistic = 1;
constexpr int kWrecked = 3;
constexpr int kOrbitView = 8;

bool Pressed(ActionState* states, int id) { return ButtonState(states, id) == ButtonPhase::Pressed; }
bool Held(ActionState* states, int id) { return ButtonState(states, id) == ButtonPhase::Held; }

int LanguageSlot() { return gLanguageIndex >= 0 && gLanguageIndex < 5 ? gLanguageIndex : 0; }

// One overlay picture: its upper half in pass 1, its lower half in pass 2,
// both twice.
void QueueOverlay(const char* name, double x, double y) {
  // Sizes scale with the frame: at 640 by 480 the sprite is 128 by 64. The texture rows start at
  // 0.005 and 0.505 and each span 0.495, ending at 0.5 and 1.0.
  double w = double(FlightFrameWidth());
  double h = double(FlightFrameHeight());
  TextureRecord* texture = FindTexture(name);
  for (int copy = 0; copy < 2; ++copy) {
    QueueScreenSprite(texture, x, y, 0.2 * w, 64.0 / 480.0 * h, 0.0, 0, 1.0, 1, 0.0, 1.0, 0.005,
                      0.495, 0.175 + 0.001);
    QueueScreenSprite(texture, x, y, 0.2 * w, 64.0 / 480.0 * h, 0.0, 0, 1.0, 2, 0.0, 1.0, 0.505,
                      0.495, 0.175 + 0.001);
  }
}

// The order must match LanguageSlot, which sends an index outside 0..4 to the first entry.
const char* const kQuitNames[5] = {"quit_eng", "quit_fre", "quit_ger", "quit_spa", "quit_ita"};
const char* const kDeadLeft[5] = {"deadpilot1_eng", "deadpilot1_fre", "deadpilot1_ger",
                                  "deadpilot1_spa", "deadpilot1_ita"};
const char* const kDeadRight[5] = {"deadpilot2_eng", "deadpilot2_fre", "deadpilot2_ger",
                                   "deadpilot2_spa", "deadpilot2_ita"};

// The crash sequence once its timer runs: the keys of leaving are blocked,
// the view orbits the wreck, the frame fades to black from 5 s and the
// flight ends at 10 s.
void RunCrashTimer(FlightFlags& f) {
  if (f.crashTimer <= 0.0) return;
  // An open question has muted the sound, so closing it here must resume it as well.
  if (f.leaveConfirmShowing) {
    f.leaveConfirmShowing = 0;
    gAudioMixer.Resume();
  }
  if (SimViewMode() != kOrbitView) SimSetViewMode(kOrbitView);
  // The value grows with the timer, from about 3 at the start to 13 at 5 s and 23 at 10 s.
  SimSetCrashView(3.0 + 2.0 * f.crashTimer);
}

void RecordCrashFade(FlightFlags& f) {
  if (f.crashTimer <= 0.0) return;
  if (f.crashTimer >= 10.0) {
    SetFrameFade(0, 1.0);
    // Zeroing the timer stops the caller from advancing it again, and leaveRequested is picked up
    // by step 20 of the same call.
    f.leaveRequested = 1;
    f.crashTimer = 0.0;
  } else if (f.crashTimer > 5.0) {
    // The fade runs from 0 at 5 s to 1 at 10 s; 7.5 s gives 0.5.
    SetFrameFade(0, (f.crashTimer - 5.0) * 0.2);
  }
}
}  // namespace

void SimCallback(double) {
  const double dt = kStep;
  FlightFlags& f = gFlightFlags;
  ConfigBlock& config = *gSimulationServices.config();
  ++gSimStepCount;

  // 1. The setup page's volumes apply at once.
  gSimulationServices.enterFlight();
  gAudioMixer.SetEffectsVolume(config.effectsVolume);
  gAudioMixer.SetSpeechVolume(config.speechVolume);

  // 2, 3. The keys; the crew keys are not read under the leave question.
  if (gSystemKeys) ReadInputEvents(gSystemKeys->events, gSystemKeyStates, kSystemKeyCount);
  // The system keys are read in either case, because Yes and No are among them. Pausing is not
  // possible under the question.
  if (!f.leaveConfirmShowing) {
    if (gCrewKeys) ReadInputEvents(gCrewKeys->events, gCrewKeyStates, kCrewKeyCount);
    if (Pressed(gSystemKeyStates, kSysPause)) {
      f.paused = f.paused ? 0 : 1;
      if (f.paused) {
        gAudioMixer.Mute();
        gMessageConsole.AddMessage(TXT_GamePaused);
      } else {
        gAudioMixer.Resume();
        gMessageConsole.AddMessage(TXT_GameResumed);
      }
    }
  }
  // 4. Back from the menus: sound once the flight shows again.
  if (f.audioMutedForMenus && gRenderFrameCount.load() > 2) {
    gAudioMixer.Resume();
    f.audioMutedForMenus = 0;
  }
  // 5.
  ButtonState(gSystemKeyStates, kSysTypedWord5);
  // 6.
  if (!f.leaveConfirmShowing && Pressed(gCrewKeyStates, kCrewNextWaypoint)) {
    f.waypointPromptShowing = 1;
    f.waypointPromptTimer = 5.0;
  }
  const bool crashRunning = f.crashTimer > 0.0;
  // 7. Back to the briefing; Shift held keeps the flight.
  {
    // Shift with F1 is also bound to kSysAxis8, so a held Shift must not open the briefing.
    bool shiftHeld = Held(gSystemKeyStates, kSysShift);
    bool f1 = Pressed(gSystemKeyStates, kSysRepeatBriefing);
    if (!crashRunning && !f.leaveConfirmShowing && !f.paused && !shiftHeld && f1 &&
        !f.deadPilotShowing) {
      gAudioMixer.Mute();
      f.audioMutedForMenus = 1;
      gSimulationServices.requestState(GameState::Briefing);
    }
  }
  // 8. The leave question.
  if (!f.leaveConfirmShowing) {
    if (Pressed(gSystemKeyStates, kSysLeaveProgram) && !f.deadPilotShowing && !crashRunning) {
      f.leaveConfirmShowing = 1;
      gAudioMixer.Mute();
    }
  } else {
    bool no = Pressed(gSystemKeyStates, kSysNo);
    bool yes = Pressed(gSystemKeyStates, kSysYes);
    if (no || f.deadPilotShowing) {
      f.leaveConfirmShowing = 0;
      gAudioMixer.Resume();
    } else if (yes) {
      // The question muted the mixer, so speech is activated before the closing line is spoken.
      gAudioMixer.speech.Activate();
      CrewVoice::SayMissionTerminated();
      f.leaveConfirmShowing = 0;
      f.leaveRequested = 1;
    }
  }
  // 9. The next-waypoint prompt; its timer runs also while paused.
  if (f.waypointPromptShowing) {
    if (Pressed(gSystemKeyStates, kSysNo)) {
      f.waypointPromptShowing = 0;
    } else if (Pressed(gSystemKeyStates, kSysYes)) {
      f.waypointPromptShowing = 0;
      gMessageConsole.AddMessage(TXT_NextWaypoint);
      gMission.AdvanceStage(true);
    } else {
      // From 5.0 this lasts about 150 steps; running out closes the prompt without advancing the
      // stage, like No.
      f.waypointPromptTimer -= dt;
      if (f.waypointPromptTimer < 0.0) f.waypointPromptShowing = 0;
    }
  }
  // 10, 11.
  ButtonState(gSystemKeyStates, kSysWeatherChange);
  if (Pressed(gCrewKeyStates, kCrewSyncTrim) && f.physicsMode == kRealistic)
    gMessageConsole.AddMessage(TXT_Sync_Trim_Release);
  // 12. The console.
  if (Pressed(gSystemKeyStates, kSysConsole)) {
    // The setting and the console's own flag change together, so Render below follows in this same
    // frame.
    config.showConsole = config.showConsole ? 0 : 1;
    gMessageConsole.shown = config.showConsole;
  }
  // 13.
  if (Pressed(gSystemKeyStates, kSysTimeJump)) gMission.RequestTimeJump();
  // 14.
  gSky.SetTerrainFactor(config.terrainFactor);
  gSky.SetTerrainDetail(config.terrainDetail);
  // 15. The area switch runs before the frame slot is taken: it drains them.
  gMission.RebinCarriedObjects();
  if (gAreaServer) gAreaServer->Update(dt);
  // 16.
  RunCrashTimer(f);
  // The question freezes camera and world. A pause stops only the world, so the player can still
  // look around.
  if (!f.leaveConfirmShowing) {
    SimUpdateCamera(dt);
    if (!f.paused) {
      gMission.Update(dt);
      SimUpdateHelicopter(dt);
      // Comes after the helicopter's update so that carried objects are handled with its state of
      // this step.
      gMission.UpdateCarried(dt);
      // The rotor that blows on people is the mission's helicopter.
      gPeopleHelicopter = gMission.helicopter ? &gMission.helicopter->Body() : nullptr;
      if (gObjectGrid) gObjectGrid->Update(dt);
      if (gWeatherServer) {
        gWeatherServer->lensFlareSwitch = config.lensFlare;
        gWeatherServer->Update(dt);
      }
    }
  }
  // 17.
  CrewVoice::Update();
  gMessageConsole.Update(dt);
  gProcedureErrors.CheckFlight();
  if (Pressed(gCrewKeyStates, kCrewCheckCondition)) gMission.ReportCondition(true);

  // 18. The frame packet.
  auto* packet = static_cast<HandOverData*>(AcquireFrameSlot());
  // No slot means nothing is recorded for this step; the world has already moved on and the later
  // steps test packet again.
  if (packet) {
    // The draw calls below take no packet argument; they record into the one set here, so it must
    // be set and cleared first.
    SetHandOverData(packet);
    ClearHandOverData();
    SimDrawHelicopter();
    SimEye eye = SimRenderCamera();
    if (gObjectGrid) gObjectGrid->Render(eye.position);
    gMission.DrawTaskMarkers();
    gTreeManager.Generate(eye.position, eye.angles, eye.fieldOfView);
    if (gAreaServer) gAreaServer->ApplyFade();
    if (gWeatherServer) gWeatherServer->Apply();
    gSky.Publish();
    gMessageConsole.Render();
    double w = double(FlightFrameWidth());
    double h = double(FlightFrameHeight());
    if (f.leaveConfirmShowing) QueueOverlay(kQuitNames[LanguageSlot()], w / 2, h / 2);
  }
  // 19. A mortal campaign pilot's crash.
  if (SimHelicopter().wreckState == kWrecked && f.campaignFlight && !f.pilotImmortal &&
      !f.trainingFlight)
    f.deadPilotShowing = 1;
  if (f.deadPilotShowing) {
    // Escape and F1 are blocked now: the crash sequence ends the flight.
    if (f.crashTimer <= 0.0) f.crashTimer = dt;
    if (packet) {
      double w = double(FlightFrameWidth());
      double h = double(FlightFrameHeight());
      QueueOverlay(kDeadLeft[LanguageSlot()], w / 2 - 0.1 * w, h / 2);
      QueueOverlay(kDeadRight[LanguageSlot()], w / 2 + 0.1 * w, h / 2);
    }
  }
  // Tested twice because RecordCrashFade may have ended the sequence and zeroed the timer.
  if (f.crashTimer > 0.0) {
    if (packet) RecordCrashFade(f);
    if (f.crashTimer > 0.0) f.crashTimer += dt;
  }
  // 20. Leaving.
  if (f.leaveRequested) {
    // Only the effects stop, which leaves the speech channel to the closing line. The menu flag
    // set next makes step 4 resume the sound when a flight shows again.
    gAudioMixer.effects.Deactivate();
    f.audioMutedForMenus = 1;
    f.paused = 0;
    // Cleared along with crashTimer: this flag with a zero timer would start the crash sequence
    // again.
    f.deadPilotShowing = 0;
    f.leaveRequested = 0;
    f.crashTimer = 0.0;
    gSimulationServices.requestState(GameState::Debriefing);
  }
  // 21.
  if (packet) {
    packet->frameNumber = gSimStepCount;
    packet->gameTime = gSimStepCount * dt;
    // Recording is detached before publishing, so that nothing more is written into a packet the
    // render side may be reading.
    SetHandOverData(nullptr);
    PublishFrameSlot();
  }
  gMission.CheckAreaEdge();
  gLeaveQuestionShown.store(f.leaveConfirmShowing);
}
