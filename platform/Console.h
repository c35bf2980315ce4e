#pragma once
#include <cstdio>
#include <string_view>

// Writes a code page 1252 line to a standard stream as UTF-8 and flushes it.
void PrintLine(FILE* stream, std::string_view cp1252);

// Where the platform's own diagnostics go (the game points it at its log).
using PlatformLogSink = void (*)(const char* text);
void SetPlatformLogSink(PlatformLogSink sink);
// False when no sink is set: the text went nowhere.
bool PlatformLog(const char* text);
