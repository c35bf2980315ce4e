#pragma once

// Modal message boxes. With a display they are real dialogs; without one (no
// X or Wayland display, or SDL's dummy video driver) the box is one line in
// the platform log, or on standard error when no log is set, and the scripted
// answer is returned at once, so nothing ever blocks on an invisible dialog.
enum MessageBoxButtons { MB_OK = 0, MB_YESNO = 4 };
enum MessageBoxIcon { MB_ICONNONE = 0, MB_ICONSTOP = 0x10, MB_ICONEXCLAMATION = 0x30 };
enum MessageBoxAnswer { IDOK = 1, IDYES = 6, IDNO = 7 };

// Texts are code page 1252. owner is the game window or null.
int MessageBox(void* owner, const char* text, const char* caption, int buttons, int icon = 0);

// True when no display can show a dialog.
bool IsHeadless();

// Tests: force the headless path and choose the answer of the next boxes
// (0 restores the default: the first button).
void SetHeadlessForTests(bool headless);
void SetMessageBoxAnswerForTests(int answer);
