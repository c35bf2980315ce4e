#pragma once

// Lift and drag coefficients of the rotor's blade section by whole degree of
// angle of attack, read from "dat\naca0012.dat": 360 lift, 360 drag and 360
// further numbers (read, never used). The stored lift is positive from 0 to
// 180 degrees and negative from 180 to 360; AirfoilLift turns it into the
// ordinary signed coefficient.

constexpr int kAirfoilEntries = 360;
constexpr int kAirfoilNumbers = 3 * kAirfoilEntries;
// Below this the lift or drag block is incomplete and the rotor would fly on
// zeros.
constexpr int kAirfoilRequiredNumbers = 2 * kAirfoilEntries;
inline constexpr char kAirfoilFile[] = "dat\\naca0012.dat";

struct AirfoilTable {
  float lift[kAirfoilEntries];
  float drag[kAirfoilEntries];
  float third[kAirfoilEntries];
};

extern AirfoilTable gAirfoilTable;

// Reads up to 1080 blank-separated numbers into the lift, drag and third
// arrays in that order; reading stops at the end of the file or at the first
// word that is not a finite number, and entries not read keep their values.
// Returns the count read, or -1 when the file cannot be opened.
int ReadAirfoilFile(const char* gamePath, AirfoilTable* table);
// ReadAirfoilFile of "dat\naca0012.dat" into gAirfoilTable. 1, or 0 with a
// log line when the file is missing or holds fewer than 720 numbers.
int LoadAirfoilTable();

// The coefficients at an angle of attack in degrees; any angle is wrapped
// into [0, 360), a NaN or infinite one reads as 0, and the table is
// interpolated between whole degrees (359 toward 0).
double AirfoilLift(float angle);
double AirfoilDrag(float angle);
