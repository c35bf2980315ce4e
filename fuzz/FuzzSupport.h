#pragma once
// What the fuzz targets that read files share: a working folder of their own,
// the input written as the file the reader opens, and the check that the
// reader can reach it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/VFile.h"
#include "engine/texture/Texture.h"

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Ends the run when the set-up no longer brings the input to the parser (a
// reset that dropped a search path, a file the loader cannot find): such a
// target would go on "passing" while testing nothing.
inline void RequireReached(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz set-up leaves the parser unreached: %s\n", what);
  std::abort();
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

// An input of two parts: a text, a NUL, then a file's bytes. Without a NUL
// the whole input is the text and there is no file.
struct TextAndFile {
  const uint8_t* text;
  size_t textSize;
  const uint8_t* file;  // null: no file part
  size_t fileSize;
};

inline TextAndFile SplitAtNul(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  if (!nul) return {data, size, nullptr, 0};
  size_t textSize = size_t(nul - data);
  return {data, textSize, nul + 1, size - textSize - 1};
}

// Writes the file part as name, or removes name when there is none, so that
// an earlier input's file does not linger.
inline void WriteFilePart(const char* name, const TextAndFile& in) {
  if (in.file)
    WriteInput(name, in.file, in.fileSize);
  else
    std::remove(name);
}

// True when the game path opens through the file layer the loaders use.
inline bool Opens(const std::string& gamePath) {
  VFILE* f = vopen(gamePath.c_str(), "rb");
  if (f) vclose(f);
  return f != nullptr;
}

// True when the name opens by a search directory and mode, the way the
// texture and mesh loaders look for their files.
inline bool FoundBySearch(const std::string& directory, int mode, const char* name) {
  std::string candidates[2];
  int n = SearchCandidates(directory, mode, name, candidates);
  for (int i = 0; i < n; ++i)
    if (Opens(candidates[i])) return true;
  return false;
}

}  // namespace fuzz
