/*
 * Defines the flight's shared record and the cross-thread leave flag, both zero.
 */
#include "mission/sim/FlightFlags.h"

FlightFlags gFlightFlags{};
std::atomic<int32_t> gLeaveQuestionShown{0};
