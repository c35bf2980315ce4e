#pragma once
#include "platform/WindowMessages.h"

// The thread-safe message queue between the platform thread (and any thread
// that posts) and the game's main thread.

// Appends a message; any thread. Returns 1.
int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Main thread: takes (remove = true) or copies the oldest message; false when
// the queue is empty.
bool PeekMessage(WindowMessage& out, bool remove);
// Main thread: waits for and takes the oldest message; false when it is
// WM_QUIT (the loop's end), true otherwise.
bool GetMessage(WindowMessage& out);
// Posts WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);
// Empties the queue (tests, a new window).
void ClearMessageQueue();
