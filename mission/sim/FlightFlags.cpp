#include "mission/sim/FlightFlags.h"

FlightFlags gFlightFlags{};
