#include "app/Bindings.h"

#include "frontend/FrontEndState.h"
#include "heli/flight/FlightModel.h"
#include "mission/Simulation.h"
#include "world/scenery/SceneObjects.h"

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
}
