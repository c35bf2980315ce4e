/*
 * Loads lift and drag tables from a text file and looks them up by angle in degrees. The file is
 * one run of blank-separated numbers that fills the lift, drag and third arrays in turn.
 * LoadAirfoilTable fills gAirfoilTable, which AirfoilLift and AirfoilDrag then read, so it has to
 * run before them.
 */
#include "heli/flight/Airfoil.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "platform/Paths.h"

AirfoilTable gAirfoilTable;

namespace {

// Reads one blank-separated word; false at the end of the file.
bool ReadWord(FILE* f, char* word, int capacity) {
  int c;
  do {
    c = std::fgetc(f);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !std::isspace(c)) {
    // A word too long for the buffer is cut, but read to its end so the rest doesn't count as
    // another number.
    if (n < capacity - 1) word[n++] = char(c);
    c = std::fgetc(f);
  }
  word[n] = '\0';
  return true;
}

// The whole word must be a number, and one that fits a float: 1e300 is refused.
bool ParseNumber(const char* word, float* out) {
  char* end = nullptr;
  double v = std::strtod(word, &end);
  if (end == word || *end != '\0' || !std::isfinite(v)) return false;
  *out = float(v);
  return std::isfinite(*out);
}

// The angle in [0, 360) in double; a NaN or infinity becomes 0.
double WrapDegrees(float angle) {
  double a = angle;
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 360.0);
  if (a < 0.0) a += 360.0;
  // A tiny negative angle plus 360 rounds to 360 itself.
  if (a >= 360.0) a = 0.0;
  return a;
}

// Entry i belongs to i degrees, and the last entry blends into entry 0. An angle of 10.25 takes
// three quarters of entry 10 and one quarter of entry 11.
double Interpolate(const float* table, double a) {
  int i = int(a);
  if (i < 0) i = 0;
  if (i > kAirfoilEntries - 1) i = kAirfoilEntries - 1;
  const int j = i + 1 == kAirfoilEntries ? 0 : i + 1;
  return table[i] + (double(table[j]) - table[i]) * (a - i);
}

}  // namespace

// Returns -1 if the file can't be opened, else how many numbers were stored. Reading stops at the
// first bad word, and later entries keep their old values.
int ReadAirfoilFile(const char* gamePath, AirfoilTable* table) {
  FILE* f = OpenGameFile(gamePath, "rb");
  if (!f) return -1;
  float* arrays[3] = {table->lift, table->drag, table->third};
  int count = 0;
  char word[64];
  while (count < kAirfoilNumbers && ReadWord(f, word, sizeof word)) {
    float v;
    if (!ParseNumber(word, &v)) break;
    arrays[count / kAirfoilEntries][count % kAirfoilEntries] = v;
    ++count;
  }
  std::fclose(f);
  return count;
}

int LoadAirfoilTable() {
  const int count = ReadAirfoilFile(kAirfoilFile, &gAirfoilTable);
  char line[128];
  if (count < 0) {
    std::snprintf(line, sizeof line, "Unable to open %s", kAirfoilFile);
    Log(line);
    return 0;
  }
  if (count < kAirfoilNumbers) {
    std::snprintf(line, sizeof line, "%s holds %d of %d numbers", kAirfoilFile, count,
                  kAirfoilNumbers);
    Log(line);
  }
  return count >= kAirfoilRequiredNumbers ? 1 : 0;
}

double AirfoilLift(float angle) {
  const double a = WrapDegrees(angle);
  const double c = Interpolate(gAirfoilTable.lift, a);
  // The table's lift changes sign strictly between 90 and 270 degrees.
  return a > 90.0 && a < 270.0 ? -c : c;
}

double AirfoilDrag(float angle) { return Interpolate(gAirfoilTable.drag, WrapDegrees(angle)); }
