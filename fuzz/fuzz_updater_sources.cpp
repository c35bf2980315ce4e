// The updater's checks of its two sources over arbitrary bytes. Its count of
// the table's numbers must agree with the game's own reader, or it would
// install a table the game refuses (or refuse one the game reads).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "heli/flight/Airfoil.h"
#include "updater/Updater.h"

namespace {
bool gReady = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_updater_sources");
    if (::mkdir("dat", 0700) != 0) std::abort();
    gReady = true;
  }
  fuzz::WriteInput("dat/naca0012.dat", data, size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  AirfoilTable table{};
  const int game = ReadAirfoilFile(kAirfoilFile, &table);
  fuzz::RequireReached(game >= 0, "dat\\naca0012.dat");
  fuzz::Check(CountAirfoilNumbers(bytes) == std::min(game, kAirfoilTableNumbers));
  // Any bytes: a verdict, never a read past the end.
  if (IsPlatformExecutable(bytes)) fuzz::Check(size >= 20 && data[0] == 0x7f);
  return 0;
}
