#pragma once

// Between the cursor state (Cursor.cpp) and the platform thread (Window.cpp).

// Window side. A warp is queued for the platform thread; false (nothing
// queued) without a window. Positions are client pixels of the mode.
bool PlatformWarpCursor(int x, int y);
void PlatformShowCursor(bool visible);

// Cursor side, called by the platform thread. A position from a motion
// event is ignored while a warp is still queued: it predates the warp.
void NoteCursorPosition(int x, int y);
void NoteCursorWarpDone();
bool CursorShownWanted();
