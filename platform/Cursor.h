#pragma once

// The mouse cursor in window client coordinates. Safe from any thread; the
// platform thread applies changes to the SDL window.
void GetCursorPos(int* x, int* y);
void SetCursorPos(int x, int y);
// Shows or hides the cursor; returns the display counter like the system
// call does (>= 0 means shown).
int ShowCursor(bool show);
