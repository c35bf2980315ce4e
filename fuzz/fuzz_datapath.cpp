// The path resolver over arbitrary names read from data files, in a folder
// with case variants to choose between. A name it accepts must stay inside
// the working directory, keep its components in order (each found without
// regard to case or kept as written), and resolve to itself again.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace {

using fuzz::Check;

bool gReady = false;

bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void Setup() {
  fuzz::EnterTempFolder("fuzz_datapath");
  for (const char* dir : {"dat", "DAT", "Map", "Map/Tex", "map", "map/a"})
    if (::mkdir(dir, 0700) != 0) std::abort();
  for (const char* file : {"dat/kvl2.ini", "DAT/KVL2.INI", "Map/Tex/a.pcx", "map/a/B.bsp", "x"})
    fuzz::WriteInput(file, nullptr, 0);
  gReady = true;
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") parts.push_back(part);
    i = j + 1;
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  std::string name(reinterpret_cast<const char*>(data), size);
  fuzz::RequireReached(GameFileExists("DAT\\kvl2.INI", PathSource::Data), "the folder's files");

  std::string out;
  bool ok = ResolveGamePath(name, PathSource::Data, out);
  std::string slashed = name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  std::vector<std::string_view> in = Components(slashed);
  bool dotDot = false;
  for (std::string_view p : in) dotDot = dotDot || p == "..";
  bool refused = name.empty() || std::memchr(name.data(), 0, name.size()) || slashed[0] == '/' ||
                 dotDot || (slashed.size() >= 2 && slashed[1] == ':' && Letter(slashed[0]));
  Check(ok == !refused);
  if (!ok) {
    Check(out.empty());
    return 0;
  }

  Check(!out.empty() && out[0] != '/');
  std::vector<std::string_view> got = Components(out);
  Check(got.size() == in.size());
  for (size_t i = 0; i < got.size(); ++i) Check(got[i] != ".." && EqualNoCase(got[i], in[i]));
  if (in.empty()) Check(out == ".");

  // Led by "./": a first component such as "C:" is a plain name here.
  std::string again;
  Check(ResolveGamePath("./" + out, PathSource::Data, again) && again == out);
  std::string code;
  Check(ResolveGamePath(name, PathSource::Code, code) && code == out);
  return 0;
}
