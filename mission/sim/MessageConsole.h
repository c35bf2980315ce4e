#pragma once
#include <cstdint>

struct TextPage;

constexpr int kConsoleSlots = 7;
constexpr int kConsoleLineBytes = 256;

// The in-flight console in the lower right corner: the latest language
// texts and a status line, drawn by the render thread into a text page that
// is shown as a screen sprite over its background picture. Main thread.
class MessageConsole {
 public:
  int LoadFont();
  void Reset();
  void AddText(const char* text);
  void AddMessage(int textId);
  void Update(double) {}
  void Render();
  // The status text of this frame (tests).
  const char* StatusText(int blink, int physicsMode, uint8_t altitudeHold, uint8_t hoverHold,
                         int promptOpen) const;

  char lines[kConsoleSlots][kConsoleLineBytes] = {};
  TextPage* fontPage = nullptr;
  int32_t head = 0;
  int32_t tail = 0;
  int32_t dirty = 1;
  int32_t shown = 0;
  uint8_t lastHoverHold = 0;
  uint8_t lastAltitudeHold = 0;
};

extern MessageConsole gMessageConsole;
extern int gConsoleBlink;
extern int gConsoleLastBlink;

// The hold flags the status line shows; the helicopter's output copy once it
// exists.
struct ConsoleHolds {
  uint8_t altitudeHold;
  uint8_t hoverHold;
};
extern ConsoleHolds (*gConsoleHolds)();
