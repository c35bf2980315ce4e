// Pack files of arbitrary bytes: vassign must accept or refuse them cleanly,
// and every entry it accepts must read back exactly the bytes of its window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/VFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace {

const char kPackPath[] = "../pack.dat";
bool gReady = false;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Setup() {
  fuzz::EnterTempFolder("fuzz_pack");
  // The pack lies beside the working directory, which stays empty, so no
  // entry name finds a disk file.
  if (::mkdir("root", 0700) != 0 || ::chdir("root") != 0) std::abort();
  gReady = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  fuzz::WriteInput(kPackPath, data, size);
  fuzz::RequireReached(GameFileExists(kPackPath), kPackPath);

  int assigned = vassign(kPackPath);
  uint64_t count = size >= 4 ? U32(data) : 0;
  bool fits = size >= 4 && 4 + 256 * count <= size;
  if (assigned != (fits ? 1 : 0)) __builtin_trap();
  if (!assigned) return 0;

  for (uint64_t i = 0; i < count; ++i) {
    char name[248];
    std::memcpy(name, data + 4 + 256 * i, 248);
    name[247] = '\0';
    // The entry vopen must find: the first valid one of that name.
    const uint8_t* want = nullptr;
    uint32_t wantSize = 0;
    for (uint64_t j = 0; j < count && !want; ++j) {
      const uint8_t* e = data + 4 + 256 * j;
      char other[248];
      std::memcpy(other, e, 248);
      other[247] = '\0';
      uint32_t s = U32(e + 248), t = U32(e + 252);
      if (s <= t && t <= size && EqualNoCase(name, other)) {
        want = data + s;
        wantSize = t - s;
      }
    }
    VFILE* v = vopen(name, "rb");
    if (!want) {
      if (v) __builtin_trap();
      continue;
    }
    if (!v) __builtin_trap();

    std::string got;
    char buf[97];
    size_t n;
    while ((n = vread(buf, 1, sizeof buf, v)) > 0) got.append(buf, n);
    if (got.size() != wantSize || std::memcmp(got.data(), want, wantSize) != 0) __builtin_trap();
    if (!veof(v) || vtell(v) != wantSize) __builtin_trap();

    vseek(v, 0, 0);
    size_t lineBytes = 0;
    while (vgets(buf, sizeof buf, v)) lineBytes += std::strlen(buf);
    if (lineBytes > wantSize) __builtin_trap();

    vseek(v, 0, 0);
    for (uint32_t guard = 0; guard <= wantSize + 1; ++guard) {
      vgetword(buf, 16, v);
      if (veof(v)) break;
    }
    if (!veof(v)) __builtin_trap();
    vclose(v);
  }
  vrelease();
  return 0;
}
