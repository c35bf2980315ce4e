/*
 * Turns ini text into a flat list of entries in file order and answers lookups by scanning it from
 * the front, which is what makes the first of several equal keys win. Load reads a whole file and
 * passes it to Parse. The two profile functions load the file again on every call, keep nothing in
 * between, and fall back to the caller's default.
 */
#include "platform/Profile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace {
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}
}  // namespace

void IniFile::Parse(std::string_view text) {
  entries_.clear();
  sections_.clear();
  // Trim drops the CR of a CR LF line end, so no folding pass is needed.
  std::string section;
  bool inSection = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = Trim(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without its bracket runs to the end of the line: "[abc" gives close = 4 and the
      // name abc.
      if (close == std::string_view::npos) close = line.size();
      section.assign(Trim(line.substr(1, close - 1)));
      // Only the first section of a name is ever searched.
      inSection = !HasSection(section);
      if (inSection) sections_.push_back(section);
      continue;
    }
    // Drops lines before the first header and those under a repeated one.
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first '=' splits, so "a=b=c" is key a with value "b=c".
    entries_.push_back({section, std::string(Trim(line.substr(0, eq))),
                        std::string(Trim(line.substr(eq + 1)))});
  }
}

bool IniFile::Load(std::string_view gamePath, PathSource source) {
  std::string bytes;
  if (!ReadWholeFile(gamePath, bytes, source)) {
    // A failed load empties the object, so Find cannot answer from an earlier file.
    entries_.clear();
    sections_.clear();
    return false;
  }
  Parse(bytes);
  return true;
}

// The pointer leads into entries_ and is good until the next Parse or Load.
const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
  for (const Entry& e : entries_)
    if (EqualNoCase(e.section, section) && EqualNoCase(e.key, key)) return &e.value;
  return nullptr;
}

bool IniFile::HasSection(std::string_view section) const {
  for (const std::string& s : sections_)
    if (EqualNoCase(s, section)) return true;
  return false;
}

int ProfileTextToInt(std::string_view t) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  long long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    // Pinning at INT_MAX + 1 keeps long digit runs from overflowing v, yet still lets -2147483648
    // come out exactly.
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (neg) v = -v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
  if (!buffer || size <= 0) return 0;
  IniFile ini;
  const std::string* v = nullptr;
  if (fileName && ini.Load(fileName)) v = ini.Find(section ? section : "", key ? key : "");
  std::string_view text = v ? std::string_view(*v) : Trim(defaultValue ? defaultValue : "");
  // Leaves room for the terminator: size 4 and "abcdef" give "abc" and 3.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName) {
  IniFile ini;
  if (!fileName || !ini.Load(fileName)) return defaultValue;
  const std::string* v = ini.Find(section ? section : "", key ? key : "");
  return v ? ProfileTextToInt(*v) : defaultValue;
}
