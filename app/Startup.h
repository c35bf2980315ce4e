#pragma once
#include <cstdint>

// The entry of the game program: start-up, then the main loop until the
// window's quit message. Returns the exit code.
int WinMain();

// Both installation keys exist in the registry.
bool IsInstalled();
// The "TargetDir" value in a static buffer of 2048 bytes, or null when the
// key or value is missing, does not fit, or does not name a folder.
const char* GetInstallDir();
// The fatal start-up path: log, "Fatal Error!" box, end of the program.
[[noreturn]] void FatalError(const char* message);
// The orderly end after a quit request.
void Shutdown();

// [Setup] of "dat\kvl2.ini".
struct StartupSettings {
  char languageFile[256];
  int device;
  int width;
  int height;
  int bpp;
};
extern StartupSettings gStartupSettings;
// Reads [Setup] of "dat\kvl2.ini" (in the current folder) into it.
void ReadStartupSettings();

// Start-up's window and display: the game's window, the display in the mode
// of gStartupSettings and the renderer on its back buffer. False when the
// mode or the renderer cannot be had (the caller reports it).
bool OpenGameDisplay();
// The render thread on that display, with the services it calls around a
// packet; false when it cannot start.
bool StartGameRenderThread();
// Ends the render thread and waits for it; nothing when it never started.
void StopGameRenderThread();

extern bool gIntroMovieLoaded;

// Timing counters, milliseconds of the tick clock.
extern uint32_t gStartTick;
extern uint32_t gLoadingTimeMs;
extern uint32_t gLoopStartTick;
extern uint32_t gLastPassEndTick;
extern uint64_t gSimTimeMs;

// The four timing lines of the end of a run.
struct TimingLines {
  char loading[64], speech[64], game[64], simloop[96];
};
void FormatTimingLines(uint32_t loadingMs, uint32_t speechMs, uint32_t gameMs, uint64_t simMs,
                       TimingLines& out);
