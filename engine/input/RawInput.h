#pragma once
#include <cstdint>

#include "platform/WindowMessages.h"

// The flat input tables the input maps evaluate: keys and buttons from the
// window messages, two joysticks, the mouse movement and the mouse stick.
// Everything here belongs to the main thread (messages are dispatched and
// polled there).

// Key table index: virtual-key codes 1..164 (1, 2 and 4 the mouse buttons),
// 166..169 buttons 1 to 4 of joystick 1, 170..173 those of joystick 2.
constexpr int kKeyTableSize = 174;
constexpr int kFirstJoystickKey = 166;
constexpr int kTypedKeyRingSize = 32;
extern uint8_t gKeyTable[kKeyTableSize];
extern uint8_t gPreviousKeyTable[kKeyTableSize];

// Recently typed virtual-key codes; the write index advances modulo 32.
extern uint8_t gTypedKeys[kTypedKeyRingSize];
extern int gTypedKeyIndex;

// Stick axis ids: 1..4 joystick 1 X, Y, Z, R; 5, 6 its hat (sine, cosine);
// 7..12 the same for joystick 2; 13..16 and 17..20 the negated X, Y, Z, R of
// joystick 1 and 2. Anything else reads 0.
double StickAxisValue(int id);
// Mouse axis ids: 1 x, 2 y, 3 -x, 4 -y of the mouse stick; anything else 0.
double MouseAxisValue(int id);

// The mouse movement of the last poll in pixels, and the mouse stick.
extern int gMouseDx;
extern int gMouseDy;
extern double gMouseStickX;
extern double gMouseStickY;

// Where the cursor is put back every focused poll.
constexpr int kMouseCentreX = 160;
constexpr int kMouseCentreY = 100;

// Clears every table and the list of input maps, takes joysticks 1 and 2,
// centres the cursor. Joystick 2 stays silent on its axes until it has been
// moved.
void InitInput(WindowHandle window);
void ShutdownInput();

// The game's window-message hook: keys into the key table and the typed-key
// ring, mouse buttons. A key or button pressed and released between two polls
// reads down at the next poll and up at the one after, so it counts as one
// press. Returns 0 for the messages it takes.
intptr_t GameMessageHook(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam);

// Once per main-loop pass: samples joysticks and mouse, evaluates the input
// maps and closes the poll; returns how many key-table entries changed since
// the previous poll.
int PollInput();

// Switches the dead zone of a stick axis (id modulo 32) on or off.
void SetAxisDeadZone(int id, int on);
