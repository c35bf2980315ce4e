#pragma once
// What the fuzz targets that read files share: a working folder of their own
// and the input written as the file the reader opens.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Into a fresh folder under /tmp; the log's echo goes nowhere.
inline void EnterTempFolder(const char* prefix) {
  char tmpl[64];
  std::snprintf(tmpl, sizeof tmpl, "/tmp/%s.XXXXXX", prefix);
  if (!::mkdtemp(tmpl)) std::abort();
  if (::chdir(tmpl) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// Writes the input's bytes as the file the loader will read.
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  Check(f != nullptr);
  if (size) std::fwrite(data, 1, size, f);
  Check(std::fclose(f) == 0);
}

}  // namespace fuzz
