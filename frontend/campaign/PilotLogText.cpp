/*
 * Turns a pilot log file into the text of the log page, splitting overlong lines and dropping the
 * oldest part when the result exceeds the capacity.
 */
#include "frontend/campaign/PilotLogText.h"

#include "platform/Paths.h"

std::string LogPageText(std::string bytes, size_t capacity) {
  FoldCrLf(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32 + 1);
  size_t run = 0;  // characters of the current piece
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\n') {
      out += '|';
      run = 0;
      continue;
    }
    if (run == kLogLineLength) {
      out += '|';
      run = 0;
    }
    out += c == '|' ? ' ' : c;
    ++run;
  }
  if (run > 0) out += '|';
  if (out.size() > capacity) {
    // Keep the newest part, starting after a break.
    size_t from = out.size() - capacity;
    // Searching from one before the cut keeps a line that starts exactly at it.
    size_t brk = out.find('|', from == 0 ? 0 : from - 1);
    out = brk == std::string::npos ? std::string() : out.substr(brk + 1);
  }
  return out;
}
