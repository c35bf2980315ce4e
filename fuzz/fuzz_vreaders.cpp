// Mixed reads over one content served twice, as a disk file and as a pack
// entry between two neighbours. Input: a script length byte, the script, then
// the content. Both sources must give the same results call by call.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/VFile.h"
#include "fuzz/FuzzSupport.h"
#include "tools/PackWriter.h"

namespace {

using fuzz::Check;

const char kPackPath[] = "../pack.dat";
bool gReady = false;

// The pack lies beside the working directory, which holds the disk file.
void Setup() {
  fuzz::EnterTempFolder("fuzz_vreaders");
  if (::mkdir("root", 0700) != 0 || ::chdir("root") != 0) std::abort();
  gReady = true;
}

struct Pair {
  VFILE* disk;
  VFILE* pack;
  void Open() {
    disk = vopen("f.txt", "r");
    pack = vopen("F.PAK", "rb");
    Check(disk && pack);
  }
  void Close() {
    Check(vclose(disk) == 0 && vclose(pack) == 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) Setup();
  if (size == 0) return 0;
  size_t scriptLen = data[0];
  if (scriptLen > size - 1) scriptLen = size - 1;
  const uint8_t* script = data + 1;
  std::string content(reinterpret_cast<const char*>(data + 1 + scriptLen), size - 1 - scriptLen);
  const long long fileSize = static_cast<long long>(content.size());

  fuzz::WriteInput("f.txt", data + 1 + scriptLen, content.size());
  PackWriter pack;
  pack.Add("before", "\r\r\r\r");
  pack.Add("f.pak", content);
  pack.Add("after", "\n\n\n\n");
  Check(pack.Write(kPackPath));
  Check(vassign(kPackPath) == 1);

  Pair p;
  p.Open();
  char a[64], b[64];
  for (size_t i = 0; i + 2 < scriptLen; i += 3) {
    uint8_t op = script[i] % 7, x = script[i + 1], y = script[i + 2];
    switch (op) {
      case 0: {
        int n = x % 41;  // 0 and 1 are legal, if useless
        char* ra = vgets(a, n, p.disk);
        char* rb = vgets(b, n, p.pack);
        Check((ra == nullptr) == (rb == nullptr));
        if (ra) Check(std::strcmp(a, b) == 0 && std::strlen(a) < static_cast<size_t>(n));
        break;
      }
      case 1: {
        int cap = x % 20;
        std::memset(a, 'z', sizeof a);
        std::memset(b, 'z', sizeof b);
        Check(vgetword(a, cap, p.disk) == 1 && vgetword(b, cap, p.pack) == 1);
        Check(std::memcmp(a, b, sizeof a) == 0);
        if (cap > 0) Check(std::strlen(a) < static_cast<size_t>(cap));
        break;
      }
      case 2:
        Check(vgetc(p.disk) == vgetc(p.pack));
        break;
      case 3: {
        long long offset = static_cast<int8_t>(x);
        if (y & 0x80) offset *= 1LL << 56;  // far outside the file
        int origin = y % 4;               // 3 is not an origin
        Check(vseek(p.disk, offset, origin) == vseek(p.pack, offset, origin));
        break;
      }
      case 4: {
        size_t itemSize = x % 5, count = y % 13;  // at most 48 bytes
        size_t ra = vread(a, itemSize, count, p.disk);
        size_t rb = vread(b, itemSize, count, p.pack);
        Check(ra == rb && std::memcmp(a, b, ra * itemSize) == 0);
        break;
      }
      case 5:
        p.Close();
        p.Open();
        break;
      default:
        break;
    }
    long long ta = vtell(p.disk), tb = vtell(p.pack);
    Check(ta == tb && ta >= 0 && ta <= fileSize);
    Check(veof(p.disk) == veof(p.pack));
  }
  p.Close();
  vrelease();
  return 0;
}
