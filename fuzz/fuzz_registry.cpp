// The installation record over arbitrary bytes, asked what start-up asks:
// whether both product keys exist, and the size and text of "TargetDir".
// Size and text must agree, and a buffer one byte short must be refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace {

using fuzz::Check;

const char kProductKey[] = "Software\\Tolvane\\Corvale 2";
const char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KVL2.exe";
const char kPathsKey[] = "Software\\Tolvane\\Corvale 2\\Paths";

bool gReady = false;
std::string gRecord;

void Setup() {
  fuzz::EnterTempFolder("fuzz_registry");
  // Taken after entering the temporary folder, so the configuration path is absolute and points
  // inside it.
  char here[4096];
  if (!::getcwd(here, sizeof here)) std::abort();
  if (::setenv("XDG_CONFIG_HOME", here, 1) != 0 || ::mkdir("kvl2", 0700) != 0) std::abort();
  gRecord = std::string(here) + "/kvl2/registry.ini";
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput("kvl2/registry.ini", data, size);
  std::string bytes;
  // Proves that the record about to be queried is the one just written, at full length; otherwise
  // the checks below could pass on an absent file.
  fuzz::RequireReached(RegistryFilePath() == gRecord && ReadWholeFile(gRecord, bytes) &&
                           bytes.size() == size,
                       "the record under XDG_CONFIG_HOME");

  (void)RegistryKeyExists(kProductKey);
  (void)RegistryKeyExists(kAppPathKey);
  bool paths = RegistryKeyExists(kPathsKey);
  long valueSize = RegistryValueSize(kPathsKey, "TargetDir");
  // A size of -1 means no value. Any other size counts the closing NUL, hence at least 1 and at
  // most one more than the input's bytes.
  Check(valueSize == -1 || (valueSize >= 1 && size_t(valueSize) <= size + 1));
  if (valueSize > 0) Check(paths);

  char small[8];
  int fits = RegistryReadString(kPathsKey, "TargetDir", small, sizeof small);
  // Seven characters and their NUL give a size of 8 and fit; a size of 9 must be refused.
  Check(fits == (valueSize > 0 && valueSize <= long(sizeof small) ? 1 : 0));
  if (fits) Check(small[valueSize - 1] == '\0');
  if (valueSize <= 0) return 0;

  // The spare last byte is a guard: for a size of 5, index 4 must become NUL and index 5 must
  // still hold 'x'.
  std::vector<char> exact(size_t(valueSize) + 1, 'x');
  Check(RegistryReadString(kPathsKey, "TargetDir", exact.data(), valueSize) == 1);
  Check(exact[size_t(valueSize) - 1] == '\0' && exact[size_t(valueSize)] == 'x');
  // For an empty string the size is 1, so this call passes a capacity of 0.
  Check(RegistryReadString(kPathsKey, "TargetDir", exact.data(), valueSize - 1) == 0);
  return 0;
}
