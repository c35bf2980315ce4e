/*
 * Turns code page 1252 lines into UTF-8 output and passes diagnostics to a replaceable callback.
 */
#include "platform/Console.h"

#include <atomic>
#include <string>

#include "platform/Cp1252.h"

namespace {
std::atomic<PlatformLogSink> gSink{nullptr};
}

void PrintLine(FILE* stream, std::string_view cp1252) {
  std::string s = Cp1252ToUtf8(cp1252);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stream);
  std::fflush(stream);
}

void SetPlatformLogSink(PlatformLogSink sink) { gSink.store(sink); }

bool PlatformLog(const char* text) {
  // One load serves both the test and the call, so a concurrent change cannot make the pointer
  // null in between.
  PlatformLogSink s = gSink.load();
  if (s) s(text);
  return s != nullptr;
}
