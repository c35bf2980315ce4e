#include "app/Bindings.h"

#include "frontend/FrontEndState.h"
#include "mission/Simulation.h"

void BindSimulationServices() {
  gSimulationServices.config = [] { return &gFrontEndState.config; };
  gSimulationServices.requestState = [](GameState state) {
    gFrontEndState.requestedState = static_cast<int32_t>(state);
  };
  gSimulationServices.enterFlight = [] { gFrontEndState.inFlight = 1; };
}
