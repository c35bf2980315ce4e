/*
 * Keeps the latest message lines in a ring and repaints them, with a status line, into a text page
 * only when something changed. AddText and Reset set dirty; Render also sets it when the blink
 * phase or a hold flag differs from the last painted one. The two screen sprites are queued on
 * every shown frame, repainted or not, the text one only once LoadFont has made the page.
 */
#include "mission/sim/MessageConsole.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/frame/Recorders.h"
#include "engine/language/Language.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "engine/files/ResourceLists.h"
#include "engine/texture/Texture.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/FrameSize.h"

MessageConsole gMessageConsole;
int gConsoleBlink = 0;
int gConsoleLastBlink = -1;
// Both holds read as off until another source is set. Render calls this without a test, so it must
// never be null.
ConsoleHolds (*gConsoleHolds)() = [] { return ConsoleHolds{0, 0}; };

namespace {
constexpr int kRealistic = 1;
const char* const kHoverText[5] = {"    Hover mode", "    Vol stationnaire", "    Schweben",
                                   "    Estacionario", "    Hovering"};
// The German literal is split after \xE4 because the c that follows is a hex digit and would be
// read into the escape.
const char* const kPromptText[5] = {"    Next waypoint Y/N", "    P.de pas. suivant O/N",
                                    "    N\xE4" "ch. Nav.-Punkt J/N", "    P. de ruta sig. S/N",
                                    "    Pr. waypoint S/N"};
int LanguageSlot() { return gLanguageIndex >= 0 && gLanguageIndex < 5 ? gLanguageIndex : 0; }
}  // namespace

int MessageConsole::LoadFont() {
  fontPage = CreateTextPage("HSVDfont.pcx", 128);
  return fontPage ? 1 : 0;
}

void MessageConsole::Reset() {
  head = tail = 0;
  std::memset(lines, 0, sizeof lines);
  dirty = 1;
  gConsoleLastBlink = -1;
}

void MessageConsole::AddText(const char* text) {
  dirty = 1;
  std::snprintf(lines[tail], kConsoleLineBytes, "    %.18s", text ? text : "");
  tail = (tail + 1) % kConsoleSlots;
  // Equal head and tail mean an empty ring, so at most six lines show. With head 0 and tail 6, a
  // new line fills slot 6, tail wraps to 0 and head moves to 1, which drops the oldest.
  if (tail == head && lines[head][0]) head = (head + 1) % kConsoleSlots;
}

void MessageConsole::AddMessage(int textId) { AddText(gLanguage.Text(textId)); }

const char* MessageConsole::StatusText(int blink, int physicsMode, uint8_t altitudeHold,
                                       uint8_t hoverHold, int promptOpen) const {
  const char* status = "";
  if (physicsMode == kRealistic && altitudeHold) status = "    Autopilot";
  if (physicsMode == kRealistic && hoverHold) status = kHoverText[LanguageSlot()];
  // The later test wins: prompt over hover, hover over autopilot. In the prompt's dark phase the
  // line is empty and no hold text shows through.
  if (promptOpen) status = blink ? kPromptText[LanguageSlot()] : "";
  return status;
}

void MessageConsole::Render() {
  if (!shown) return;
  const FlightFlags& f = gFlightFlags;
  gConsoleBlink = 0;
  if (f.waypointPromptShowing) {
    // The timer falls in seconds, so the blink repeats every 2/3 s: 4.5 gives 6.75 and shows the
    // prompt, 4.2 gives 6.3 and hides it.
    double x = f.waypointPromptTimer * 1.5;
    if (x - std::floor(x) > 0.5) gConsoleBlink = 1;
  }
  ConsoleHolds holds = gConsoleHolds();
  if (gConsoleBlink != gConsoleLastBlink || holds.altitudeHold != lastAltitudeHold ||
      holds.hoverHold != lastHoverHold)
    dirty = 1;
  if (dirty && fontPage) {
    // A refused push (the ring full while the render side is held up) keeps
    // the page dirty, so it is drawn whole again next frame.
    int stored = gTextDrawQueue.Push(fontPage, 1, 0, 0, 0, 0, 0, nullptr);
    int k = 0;
    for (int i = head; i != tail; i = (i + 1) % kConsoleSlots, ++k)
      stored &= gTextDrawQueue.Push(fontPage, 0, 0, 1, 0, 34 + 10 * k, 1, lines[i]);
    gConsoleLastBlink = gConsoleBlink;
    const char* status = StatusText(gConsoleBlink, f.physicsMode, holds.altitudeHold,
                                    holds.hoverHold, f.waypointPromptShowing);
    lastAltitudeHold = holds.altitudeHold;
    lastHoverHold = holds.hoverHold;
    if (status[0]) stored &= gTextDrawQueue.Push(fontPage, 0, 0, 1, 0, 108, 1, status);
    dirty = stored ? 0 : 1;
  }
  double w = double(FlightFrameWidth());
  double h = double(FlightFrameHeight());
  double size = 0.2 * w;
  QueueScreenSprite(FindTexture("console"), w - 0.1 * w, h - 0.1 * w, size, size, 0.0, 0, 1.0, 0,
                    0.0, 1.0, 0.0, 1.0, 0.175 + 0.01);
  if (fontPage)
    QueueScreenSprite(GetTextPageTexture(fontPage), w - 0.1 * w - 3.0, h - 0.1 * w, size, size,
                      0.0, 0, 1.0, 0, 0.0, 1.0, 0.0, 1.0, 0.175 + 0.001);
}
