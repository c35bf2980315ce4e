/*
 * Turns lines of a mission-data file into words, numbers and fixed-size text fields. Readers
 * usually call ReadLine, then SplitWords, then the parse and copy helpers on single words; quoted
 * text is taken from the whole line because splitting would break it.
 */
#include "mission/data/TextLines.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/files/VFile.h"

namespace missiondata {

// Collects a line in pieces of up to 511 characters until one ends in a newline. With capacity
// 256, a line of 300 keeps 255 and the rest is read but dropped. A last line without a newline
// still returns true.
bool ReadLine(VFILE* file, std::string& line, int capacity) {
  line.clear();
  char buffer[512];
  bool any = false;
  for (;;) {
    if (!vgets(buffer, sizeof buffer, file)) return any;
    any = true;
    size_t n = std::strlen(buffer);
    bool ended = n > 0 && buffer[n - 1] == '\n';
    if (ended) --n;
    size_t room = size_t(capacity - 1) > line.size() ? size_t(capacity - 1) - line.size() : 0;
    line.append(buffer, n < room ? n : room);
    if (ended) return true;
  }
}

// strchr also finds the terminating zero, so the extra test on line[i] keeps a zero byte from
// counting as a blank.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::strchr(" \t\r\n\v\f", line[i]) && line[i]) ++i;
    size_t start = i;
    while (i < line.size() && !(std::strchr(" \t\r\n\v\f", line[i]) && line[i])) ++i;
    if (i > start) words.emplace_back(line, start, i - start);
  }
  return words;
}

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    if (!*a) return true;
  }
}

bool EqualNoCase(const std::string& a, const char* b) {
  if (std::strlen(b) != a.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

namespace {
// Accepts one closing parenthesis, so "30)" reads as 30 while "30))" and "25.5" fail as integers.
bool OnlyCloseAfter(const char* end) {
  if (*end == ')') ++end;
  return *end == '\0';
}
}  // namespace

bool ParseInt(const std::string& word, int* out) {
  if (word.empty() || word.find('\0') != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || errno == ERANGE || !OnlyCloseAfter(end)) return false;
  // Needed where long is wider than 32 bits and strtol reports no overflow.
  if (v < -2147483647L - 1 || v > 2147483647L) return false;
  *out = int(v);
  return true;
}

bool ParseDouble(const std::string& word, double* out) {
  if (word.empty() || word.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  // strtod accepts "inf" and "nan" and turns overflow into infinity; the finite test refuses them
  // all.
  if (end == word.c_str() || !std::isfinite(v) || !OnlyCloseAfter(end)) return false;
  *out = v;
  return true;
}

bool QuotedText(const std::string& line, std::string* out) {
  size_t first = line.find('"');
  size_t last = line.rfind('"');
  if (first == std::string::npos || last <= first + 1) return false;
  *out = line.substr(first + 1, last - first - 1);
  return true;
}

void CopyCut(char* field, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool CopyWhole(char* field, size_t size, const std::string& name) {
  // Equal sizes fail too, since the terminating zero needs a byte.
  if (name.size() >= size) return false;
  std::memcpy(field, name.data(), name.size());
  field[name.size()] = '\0';
  return true;
}

}  // namespace missiondata
