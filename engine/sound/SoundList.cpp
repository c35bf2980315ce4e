/*
 * Reads a text list of sounds, loads each usable line's wave through LoadSample and keeps the
 * returned index under the sound's name. Entries accumulate over several lists up to a fixed
 * capacity, and FindSound then searches them in load order.
 */
#include "engine/sound/SoundList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/sound/SoundEngine.h"
#include "platform/AsciiCase.h"

namespace {

constexpr int kLineCapacity = 256;
constexpr int kHeaderLines = 3;

struct SoundEntry {
  char name[kResourceNameCapacity];
  int sample;
};

SoundEntry gSounds[kSoundListCapacity];
int gSoundCount = 0;

struct SoundLine {
  std::string name, file;
  double referenceDistance = 0, gain = 0, updateRate = 0;
  int looped = 0;
};

std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  const char* p = line;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    if (p > start) words.emplace_back(start, p);
  }
  return words;
}

bool Number(const std::string& word, double& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be a number: "1.5x" is refused, not read as 1.5.
  return end != word.c_str() && *end == '\0';
}

bool Integer(const std::string& word, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  // The range check keeps the conversion to int exact where long is wider; -2147483648 is refused
  // as well.
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || v < -2147483647L ||
      v > 2147483647L)
    return false;
  out = int(v);
  return true;
}

bool ParseLine(const char* line, SoundLine& out) {
  std::vector<std::string> w = Words(line);
  // Blank and short lines end here, and words after the sixth are ignored.
  if (w.size() < 6) return false;
  out.name = w[0];
  out.file = w[1];
  return Number(w[2], out.referenceDistance) && Number(w[3], out.gain) &&
         Integer(w[4], out.looped) && Number(w[5], out.updateRate);
}

}  // namespace

int LoadSoundList(const char* path) {
  VFILE* f = vopen(path, "r");
  if (!f) return 0;
  char line[kLineCapacity];
  for (int i = 0; i < kHeaderLines; ++i) vgets(line, sizeof line, f);
  int count = gSoundCount;
  bool allLoaded = true;
  while (!veof(f)) {
    // A full table ends the reading without changing the result.
    if (count >= kSoundListCapacity) break;
    if (!vgets(line, sizeof line, f)) break;
    SoundLine s;
    if (!ParseLine(line, s)) continue;
    if (s.name.size() >= size_t(kResourceNameCapacity)) {
      Log(("sound name too long: " + s.name).c_str());
      // A name that is too long is skipped before its wave is loaded and does not turn the result
      // into 0.
      continue;
    }
    std::string wave = "sounds\\" + s.file;
    int sample = LoadSample(wave.c_str(), s.referenceDistance, s.gain, s.looped, s.updateRate);
    if (sample < 0) {
      Log(("couldn\xB4t load sound: " + wave).c_str());
      allLoaded = false;
      // The count stays put, so the next good line fills this entry and the table has no gaps.
      continue;
    }
    std::snprintf(gSounds[count].name, kResourceNameCapacity, "%s", s.name.c_str());
    gSounds[count].sample = sample;
    ++count;
  }
  gSoundCount = count;
  vclose(f);
  return allLoaded ? 1 : 0;
}

// A null name goes straight to entry 0. Before anything has been loaded that entry is zero, so the
// result is sample index 0.
int FindSound(const char* name) {
  for (int i = 0; name && i < gSoundCount; ++i)
    if (EqualNoCase(gSounds[i].name, name)) return gSounds[i].sample;
  return gSounds[0].sample;
}

int SoundCount() { return gSoundCount; }

// Only the count is reset; the samples stay loaded in the sound engine.
void ClearSoundList() { gSoundCount = 0; }
