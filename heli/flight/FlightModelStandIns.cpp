// Modules of the step that are not built yet. Each keeps its place in the
// step's order so the real one drops in without touching the step.
#include "heli/flight/FlightModel.h"

namespace FlightModel {


}  // namespace FlightModel
