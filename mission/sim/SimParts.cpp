// The simulation's parts over the helicopter object and the camera rig.
#include <cstring>

#include "engine/language/Language.h"
#include "heli/camera/Camera.h"
#include "heli/camera/ViewCamera.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewVoice.h"
#include "mission/procedure/ProcedureErrors.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/MessageConsole.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "mission/sim/SimCable.h"
#include "mission/sim/SimCabin.h"

namespace {
// Placing the helicopter does not reset this count, so it runs on across missions.
int gTouchdowns = 0;

// A console text by its key in the language table ("GearsIsUp").
void ConsoleByKey(const char* key) {
  // A null key prints nothing.
  if (!key) return;
  // A linear search by exact spelling; the first matching row wins.
  for (const LanguageTextRow& row : gLanguageTextRows)
    if (std::strcmp(row.key, key) == 0) {
      gMessageConsole.AddMessage(row.id);
      return;
    }
  // A key without a row is shown as it stands, so the message still reaches the console.
  gMessageConsole.AddText(key);
}

// What the helicopter asks of the mission, the crew, the console and the
// step.
void BindHelicopterServices() {
  // The lambdas capture nothing and read the globals when called, so the table can be filled
  // before the helicopter exists.
  HelicopterServices& s = gHelicopterServices;
  s.missionStage = MissionStageNow;
  // This is gMission.clock, a different field from the missionTime that the area switch advances.
  s.missionTime = [] { return gMission.clock; };
  s.nightLights = [] { return int32_t(gFlightFlags.nightLights); };
  s.pausedOrConfirming = [] {
    return int32_t(gFlightFlags.paused || gFlightFlags.leaveConfirmShowing ? 1 : 0);
  };
  s.viewMode = [] { return SimViewMode(); };
  // Hands out the shared key array itself, so the helicopter sees the current states and not a
  // snapshot.
  s.crewKeyStates = []() -> const ActionState* { return gCrewKeyStates; };
  // Counts first, so the number goes up whether or not the crew voice says anything.
  s.sayTouchdown = [] {
    ++gTouchdowns;
    CrewVoice::SayTouchdown();
  };
  s.consoleMessage = ConsoleByKey;
  s.sayDoorOpen = CrewVoice::SayDoorOpen;
  s.sayDoorClosed = CrewVoice::SayDoorClosed;
  s.sayTakingTheLoad = CrewVoice::SayTakingTheLoad;
  s.checkLiftOff = [] { gProcedureErrors.CheckLiftOff(); };
  s.sayHelicopterDestroyed = CrewVoice::SayHelicopterDestroyed;
  s.sayHullDamaged = CrewVoice::SayHullDamaged;
  s.sayHullCollision = CrewVoice::SayHullCollision;
  s.noteDamage = CrewVoice::NoteDamage;
  s.markDestroyed = CrewVoice::MarkDestroyed;
  s.reportProcedureError = [](int32_t kind) { gProcedureErrors.Report(kind); };
  s.setMissionStage = [](int32_t stage) { gMission.SetStage(stage); };
  s.deleteCarriedObjects = [] { gMission.DeleteCarriedObjects(); };
  s.setViewMode = [](int32_t mode) { SimSetViewMode(mode); };
}
}  // namespace

int SimCreateHelicopter() {
  BindHelicopterServices();
  // The services are bound before this line, so they are already in place for the constructor. The
  // cable and the cabin are bound after it, once gHelicopter is set. Call this before
  // SimCreateCamera, which hands the same pointer to the camera.
  gHelicopter = new Helicopter();
  BindHoistCable();
  BindCabinServices();
  return gHelicopter ? 1 : 0;
}

void SimPlaceHelicopter(int32_t physicsModel, int32_t crashes, int32_t startKind, double x,
                        double z, double height, double fuelPercent, const Vec3& velocity,
                        const Angles& angles) {
  // The cabin is reset before the placement; Place then takes the position, height and fuel
  // narrowed to float.
  gHelicopter->ResetCabin();
  gHelicopter->Place(physicsModel, crashes, startKind, float(x), float(z), float(height),
                     float(fuelPercent), velocity, angles);
}

// Needs SimCreateHelicopter first; there is no null check here or in the draw call.
void SimUpdateHelicopter(double dt) { gHelicopter->Update(dt); }

double SimEnterArea(double x, double altitude, double z, double distance, double heading) {
  return HelicopterEnterArea(x, altitude, z, distance, heading);
}

void SimDrawHelicopter() { gHelicopter->Draw(); }

SimHelicopterPose SimHelicopter() {
  // Without a helicopter the answer is all zeros, which reads as airborne at the world's origin.
  SimHelicopterPose p{};
  if (!gHelicopter) return p;
  p.position = gHelicopter->position;
  p.angles = gHelicopter->angles;
  // The velocity comes from the flight model's last output, the other values from the helicopter
  // object.
  p.velocity = gFlightModelOutput.velocity;
  p.landedState = gHelicopter->landedState;
  p.wreckState = gHelicopter->wreckState;
  return p;
}

const FlightModelOutput& SimFlightOutput() { return gFlightModelOutput; }
int SimTouchdownCount() { return gTouchdowns; }

int SimCreateCamera(int width, int height, uint8_t show2dInstruments) {
  // Both camera objects are made once. A later call keeps them and only sets the viewport size,
  // the instruments and the links again, so pointers into the view camera stay good.
  if (!gCamera) gCamera = new Camera(gHelicopter);
  gCamera->SetViewports(0, 0, width, height);
  if (!gViewCamera) gViewCamera = new ViewCamera();
  gCamera->AttachViewCamera(gViewCamera);
  gCamera->show2dInstruments = show2dInstruments;
  gCamera->crewKeys = gCrewKeyStates;
  gCameraServices.addConsoleMessage = [](int textId) { gMessageConsole.AddMessage(textId); };
  return 1;
}

void SimUpdateCamera(double dt) {
  const FlightFlags& f = gFlightFlags;
  // The step flags are copied before Update, so the camera works with the state of this step and
  // not of the last one.
  gCamera->step.leaveConfirmShowing = uint8_t(f.leaveConfirmShowing ? 1 : 0);
  gCamera->step.waypointPromptShowing = uint8_t(f.waypointPromptShowing ? 1 : 0);
  gCamera->step.consoleShowing = uint8_t(gMessageConsole.shown ? 1 : 0);
  gCamera->step.nightLights = f.nightLights;
  gCamera->Update(dt);
}

SimEye SimRenderCamera() {
  gCamera->Render();
  return SimCameraEye();
}

SimEye SimCameraEye() {
  // Before the camera exists the answer is a level eye at the origin with a field of view of 60.
  if (!gViewCamera) return {kZeroVector, Angles{0, 0, 0}, 60.0};
  return {gViewCamera->eye, gViewCamera->eyeAngles, gViewCamera->fieldOfView};
}

// 0 is also a real view mode, so this answer alone does not tell whether a camera exists.
int32_t SimViewMode() { return gViewCamera ? int32_t(gViewCamera->Mode()) : 0; }
void SimSetViewMode(int32_t mode) {
  if (gViewCamera) gViewCamera->SetMode(ViewMode(mode));
}
void SimInitViewCamera(int32_t mode) {
  if (gViewCamera) gViewCamera->Init(ViewMode(mode));
}
void SimResetCamera() {
  if (gCamera) gCamera->Reset();
}
void SimSetEye(const Vec3& eye) {
  if (!gViewCamera) return;
  gViewCamera->eye = eye;
  // The view camera holds the eye in two places; both are set so that they agree.
  gViewCamera->current.eye = eye;
}
void SimSetCrashView(double zoom) {
  gCamera->glanceX = gCamera->glanceY = 0.0;
  gCamera->zoom = zoom;
}
// The pointers lead into gViewCamera, so call this only after SimCreateCamera.
WeatherEye SimWeatherEye() {
  return {&gViewCamera->eye, &gViewCamera->eyeVelocity, &gViewCamera->eyeAngles};
}
