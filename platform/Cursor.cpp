/*
 * Keeps the cursor position and display counter in atomics, while the window calls carry out the
 * changes. A warp stores its target at once and counts as pending; until that count is back at
 * zero, reported positions are dropped, so older motion cannot overwrite the target.
 */
#include "platform/Cursor.h"

#include <atomic>

#include "platform/WindowCursor.h"

namespace {
std::atomic<int> gCursorX{0};
std::atomic<int> gCursorY{0};
// The system's display counter: the cursor shows while it is >= 0.
std::atomic<int> gShowCounter{0};
std::atomic<int> gPendingWarps{0};
}  // namespace

void GetCursorPos(int* x, int* y) {
  if (x) *x = gCursorX.load();
  if (y) *y = gCursorY.load();
}

void SetCursorPos(int x, int y) {
  gCursorX.store(x);
  gCursorY.store(y);
  // Counted before the request, so a completion reported right away finds it; a refused request
  // takes its count back.
  gPendingWarps.fetch_add(1);
  if (!PlatformWarpCursor(x, y)) gPendingWarps.fetch_sub(1);
}

int ShowCursor(bool show) {
  int n = show ? gShowCounter.fetch_add(1) + 1 : gShowCounter.fetch_sub(1) - 1;
  PlatformShowCursor(n >= 0);
  return n;
}

void NoteCursorPosition(int x, int y) {
  if (gPendingWarps.load() > 0) return;
  gCursorX.store(x);
  gCursorY.store(y);
}

void NoteCursorWarpDone() {
  int n = gPendingWarps.load();
  // A failed exchange reloads n, and stopping at 0 keeps a surplus completion from making the
  // count negative.
  while (n > 0 && !gPendingWarps.compare_exchange_weak(n, n - 1)) {
  }
}

bool CursorShownWanted() { return gShowCounter.load() >= 0; }
