#include "app/Bindings.h"

#include "frontend/FrontEndState.h"
#include "frontend/missions/MissionScreens.h"
#include "heli/damage/DebrisFactory.h"
#include "engine/frame/FrameMailbox.h"
#include "heli/flight/FlightModel.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "mission/Simulation.h"
#include "mission/core/MissionState.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/ObjectHooks.h"
#include "mission/people/PeopleStandIns.h"
#include "world/areas/Area.h"
#include "world/poles/Poles.h"
#include "world/scenery/Primitives.h"
#include "world/scenery/SceneObjects.h"
#include "world/trees/TreeManager.h"
#include "world/weather/WeatherServer.h"

void BindSimulationServices() {
  gSimulationServices.config = [] { return &gFrontEndState.config; };
  gSimulationServices.requestState = [](GameState state) {
    gFrontEndState.requestedState = static_cast<int32_t>(state);
  };
  gSimulationServices.enterFlight = [] { gFrontEndState.inFlight = 1; };
  // Wind socks and windmills feel the flight model's wind.
  gSceneWind = [] {
    Vec3 w;
    GetWind(&w);
    return w;
  };
  // Trees and wires are lit by the weather of the moment.
  gTreeLighting = [] {
    TreeLighting l;
    if (!gWeatherServer) return l;
    const WeatherType& w = gWeatherServer->current;
    l.sunStrength = w.sunstrength;
    l.sunDirection = gWeatherServer->sunVector;
    l.ambientColour = w.ambientcolor;
    l.sunColour = w.suncolor;
    l.ambientStrength = w.ambientstrength;
    l.sunStrengthFactor = w.sunstrength;
    return l;
  };
  gPoleWireBrightness = [] { return gSceneBrightness; };
  // Ships, traffic cars and crash debris are mission classes.
  gMakeSpecialObject = MakeSceneShip;
  gMakeCar = MakeTrafficCar;
  gMakeDebris = MakeDebrisPart;
  // The hook hangs below the helicopter; until the cable publishes its
  // point, the helicopter's position serves the sinking vessel's 700 m.
  gSinkingHookPoint = [] {
    return gHelicopter ? gHelicopter->position : Vec3{-1.0e9, 0.0, -1.0e9};
  };
  // The running mission: the front end's settings and campaign, the render
  // side's frame count, and the helicopter's and the people's calls up.
  gMissionCoreServices.config = [] { return &gFrontEndState.config; };
  gMissionCoreServices.campaignRunning = [] { return gFrontEndState.campaignRunning; };
  gMissionCoreServices.trainingMission = [] { return gFrontEndState.trainingMission; };
  gMissionCoreServices.framesDrawn = [] { return int32_t(gRenderFrameCount.load()); };
  gMissionCoreServices.briefingWindText = [] { return static_cast<const char*>(gBriefingWindText); };
  gHelicopterServices.missionStage = MissionStageNow;
  gHelicopterServices.setMissionStage = [](int32_t stage) { gMission.SetStage(stage); };
  gHelicopterServices.deleteCarriedObjects = [] { gMission.DeleteCarriedObjects(); };
  gHelicopterServices.reportProcedureError = [](int32_t kind) { gProcedureErrors.Report(kind); };
  PeopleStandIn::ReportProcedureError = [](int32_t kind) { gProcedureErrors.Report(kind); };
}
