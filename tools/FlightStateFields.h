#pragma once
#include <functional>
#include <string>

#include "heli/flight/FlightModel.h"

// Every floating-point value of the flight model's state and of the AFCS
// state by name, for the per-step finiteness check of the trace tool and the
// tests. Arrays are visited element by element ("turbulence[17]").
using FlightValueVisitor = std::function<void(const char* name, int index, double value)>;
void VisitFlightState(const FlightModelState& s, const FlightValueVisitor& visit);

// The name (and element) of the first value that is NaN or infinite, or an
// empty string when all are finite.
std::string FirstNonFiniteFlightValue(const FlightModelState& s);

// The output record's fields in their order, vectors and arrays expanded,
// with CSV column names.
using FlightOutputVisitor = std::function<void(const char* column, double value)>;
void VisitFlightOutput(const FlightModelOutput& o, const FlightOutputVisitor& visit);
