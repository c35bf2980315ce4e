#include "engine/game/ConfigBlock.h"
#include "mission/Simulation.h"

namespace {
ConfigBlock gUnboundConfig = [] {
  ConfigBlock block{};
  SetConfigDefaults(block);
  return block;
}();
}  // namespace

// Unbound, the simulation runs on default settings and its state requests go
// nowhere.
SimulationServices gSimulationServices = {
    [] { return &gUnboundConfig; },
    [](GameState) {},
    [] {},
};
