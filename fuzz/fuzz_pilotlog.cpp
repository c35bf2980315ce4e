// The log page's reader over arbitrary bytes: the text it holds stays within
// its capacity, starts at a line, ends with a break, and has no line end
// left and no piece longer than a line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/campaign/PilotLogText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t capacity : {size_t(64), kLogPageCapacity}) {
    const std::string text = LogPageText(bytes, capacity);
    if (text.size() > capacity) std::abort();
    if (!text.empty() && text.back() != '|') std::abort();
    size_t run = 0;
    for (char c : text) {
      if (c == '\n') std::abort();
      run = c == '|' ? 0 : run + 1;
      if (run > kLogLineLength) std::abort();
    }
  }
  return 0;
}
