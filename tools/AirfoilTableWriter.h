#pragma once
#include <string>

// The blade section's coefficient table "dat\naca0012.dat", built from the
// published behaviour of a symmetric 12 per cent thick section: 360 lift,
// 360 drag and 360 further numbers (zeros; the game reads and ignores them),
// one per line, by whole degree from 0 to 359.

// The ordinary signed coefficients at an angle in degrees (any value).
double SectionLiftCoefficient(double degrees);
double SectionDragCoefficient(double degrees);

// The file's text.
std::string BuildAirfoilTableText();
