#pragma once
#include <cstdint>

// The entry of the game program: start-up, then the main loop.
int WinMain();

// Both installation keys exist in the registry.
bool IsInstalled();
// The "TargetDir" value in a static buffer of 2048 bytes, or null when the
// key or value is missing, does not fit, or does not name a folder.
const char* GetInstallDir();
// The fatal start-up path: log, "Fatal Error!" box, end of the program.
[[noreturn]] void FatalError(const char* message);

// [Setup] of "dat\kvl2.ini".
struct StartupSettings {
  char languageFile[256];
  int device;
  int width;
  int height;
  int bpp;
};
extern StartupSettings gStartupSettings;
extern uint32_t gStartTick;
