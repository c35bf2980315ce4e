// The airfoil table over arbitrary bytes as "dat\naca0012.dat". The reader
// must finish, count what it read, and the look-ups must give finite
// coefficients for any angle, NaN and infinities included.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "heli/flight/Airfoil.h"

namespace {

bool gReady = false;

const float kAngles[] = {0.0f,      -0.0f,   -1e-20f, 1e-20f,   10.5f,     89.999f,  90.0f,
                         180.0f,    270.0f,  359.5f,  359.9999f, 360.0f,   -360.0f,  720.0f,
                         -719.0f,   1e30f,   -1e30f,  NAN,      INFINITY, -INFINITY};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_airfoil");
    if (::mkdir("dat", 0700) != 0) std::abort();
    gReady = true;
  }
  fuzz::WriteInput("dat/naca0012.dat", data, size);
  std::memset(&gAirfoilTable, 0, sizeof gAirfoilTable);
  AirfoilTable table{};
  const int count = ReadAirfoilFile(kAirfoilFile, &table);
  fuzz::RequireReached(count >= 0, "dat\\naca0012.dat");
  fuzz::Check(count <= kAirfoilNumbers);
  const int loaded = LoadAirfoilTable();
  fuzz::Check(loaded == (count >= kAirfoilRequiredNumbers ? 1 : 0));
  for (float a : kAngles) {
    fuzz::Check(std::isfinite(AirfoilLift(a)));
    fuzz::Check(std::isfinite(AirfoilDrag(a)));
  }
  return 0;
}
