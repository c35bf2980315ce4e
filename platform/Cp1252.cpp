/*
 * Converts text between code page 1252 and UTF-8 by way of Unicode code points. Outside 0x80..0x9F
 * a byte equals its code point, so both directions share one 32-entry table for that range: one
 * indexes it, the other searches it. A character without a counterpart becomes U+FFFD or '?' and
 * the conversion goes on.
 */
#include "platform/Cp1252.h"

#include <cstdint>

namespace {
// 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, because the largest value passed in is 0xFFFD. For example 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string Cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    uint32_t cp = c;
    // Byte 0x80 gives 0x20AC; the unassigned 0x81 has a 0 entry and gives U+FFFD.
    if (c >= 0x80 && c <= 0x9F) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

bool Utf8ToCp1252(std::string_view in, std::string& out) {
  out.clear();
  bool ok = true;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ok = false;
      ++i;
      continue;
    }
    if (i + len > in.size()) {
      out += '?';
      return false;
    }
    bool bad = false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += len;
    if (bad) {
      out += '?';
      ok = false;
      continue;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    int found = -1;
    // U+20AC is found at index 0 and comes out as byte 0x80. The 0 entries cannot match, since
    // code point 0 was already handled with the ASCII range.
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp) found = k;
    if (found < 0) {
      out += '?';
      ok = false;
    } else {
      out += static_cast<char>(0x80 + found);
    }
  }
  return ok;
}
