/*
 * Translates SDL scancodes into Windows virtual-key and set-1 scan codes and keeps a 256-entry
 * keyboard state. The key table is expanded at compile time into an array indexed by scancode, so
 * a translation is one range check and one load. The state is indexed by DirectInput key code
 * instead: presses and releases are recorded there from one thread, and snapshots taken on another
 * also use up the marks of short presses. Each entry is its own atomic, so the two threads need no
 * lock.
 */
#include "platform/KeyCodes.h"

#include <SDL_scancode.h>

#include <array>
#include <atomic>

namespace {

// One row pairs an SDL key with the codes it translates to. Rows may stand in any order, since
// BuildLookup places them by sdl. Two SDL keys may carry the same codes, as BACKSLASH and
// NONUSHASH do; they then share one keyboard state entry as well.
struct Entry {
  SDL_Scancode sdl;
  KeyCode code;
};

// A PC (101/102-key) keyboard. The shifts, controls and alts report the
// generic virtual keys in messages, as the system does; left and right differ
// only in the scan code's extended flag.
constexpr Entry kTable[] = {
    {SDL_SCANCODE_A, {0x41, 0x1E, false}},
    {SDL_SCANCODE_B, {0x42, 0x30, false}},
    {SDL_SCANCODE_C, {0x43, 0x2E, false}},
    {SDL_SCANCODE_D, {0x44, 0x20, false}},
    {SDL_SCANCODE_E, {0x45, 0x12, false}},
    {SDL_SCANCODE_F, {0x46, 0x21, false}},
    {SDL_SCANCODE_G, {0x47, 0x22, false}},
    {SDL_SCANCODE_H, {0x48, 0x23, false}},
    {SDL_SCANCODE_I, {0x49, 0x17, false}},
    {SDL_SCANCODE_J, {0x4A, 0x24, false}},
    {SDL_SCANCODE_K, {0x4B, 0x25, false}},
    {SDL_SCANCODE_L, {0x4C, 0x26, false}},
    {SDL_SCANCODE_M, {0x4D, 0x32, false}},
    {SDL_SCANCODE_N, {0x4E, 0x31, false}},
    {SDL_SCANCODE_O, {0x4F, 0x18, false}},
    {SDL_SCANCODE_P, {0x50, 0x19, false}},
    {SDL_SCANCODE_Q, {0x51, 0x10, false}},
    {SDL_SCANCODE_R, {0x52, 0x13, false}},
    {SDL_SCANCODE_S, {0x53, 0x1F, false}},
    {SDL_SCANCODE_T, {0x54, 0x14, false}},
    {SDL_SCANCODE_U, {0x55, 0x16, false}},
    {SDL_SCANCODE_V, {0x56, 0x2F, false}},
    {SDL_SCANCODE_W, {0x57, 0x11, false}},
    {SDL_SCANCODE_X, {0x58, 0x2D, false}},
    {SDL_SCANCODE_Y, {0x59, 0x15, false}},
    {SDL_SCANCODE_Z, {0x5A, 0x2C, false}},

    {SDL_SCANCODE_1, {0x31, 0x02, false}},
    {SDL_SCANCODE_2, {0x32, 0x03, false}},
    {SDL_SCANCODE_3, {0x33, 0x04, false}},
    {SDL_SCANCODE_4, {0x34, 0x05, false}},
    {SDL_SCANCODE_5, {0x35, 0x06, false}},
    {SDL_SCANCODE_6, {0x36, 0x07, false}},
    {SDL_SCANCODE_7, {0x37, 0x08, false}},
    {SDL_SCANCODE_8, {0x38, 0x09, false}},
    {SDL_SCANCODE_9, {0x39, 0x0A, false}},
    {SDL_SCANCODE_0, {0x30, 0x0B, false}},

    {SDL_SCANCODE_RETURN, {0x0D, 0x1C, false}},
    {SDL_SCANCODE_ESCAPE, {0x1B, 0x01, false}},
    {SDL_SCANCODE_BACKSPACE, {0x08, 0x0E, false}},
    {SDL_SCANCODE_TAB, {0x09, 0x0F, false}},
    {SDL_SCANCODE_SPACE, {0x20, 0x39, false}},

    {SDL_SCANCODE_MINUS, {0xBD, 0x0C, false}},
    {SDL_SCANCODE_EQUALS, {0xBB, 0x0D, false}},
    {SDL_SCANCODE_LEFTBRACKET, {0xDB, 0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0xDD, 0x1B, false}},
    {SDL_SCANCODE_BACKSLASH, {0xDC, 0x2B, false}},
    {SDL_SCANCODE_NONUSHASH, {0xDC, 0x2B, false}},
    {SDL_SCANCODE_SEMICOLON, {0xBA, 0x27, false}},
    {SDL_SCANCODE_APOSTROPHE, {0xDE, 0x28, false}},
    {SDL_SCANCODE_GRAVE, {0xC0, 0x29, false}},
    {SDL_SCANCODE_COMMA, {0xBC, 0x33, false}},
    {SDL_SCANCODE_PERIOD, {0xBE, 0x34, false}},
    {SDL_SCANCODE_SLASH, {0xBF, 0x35, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0xE2, 0x56, false}},
    {SDL_SCANCODE_CAPSLOCK, {0x14, 0x3A, false}},

    {SDL_SCANCODE_F1, {0x70, 0x3B, false}},
    {SDL_SCANCODE_F2, {0x71, 0x3C, false}},
    {SDL_SCANCODE_F3, {0x72, 0x3D, false}},
    {SDL_SCANCODE_F4, {0x73, 0x3E, false}},
    {SDL_SCANCODE_F5, {0x74, 0x3F, false}},
    {SDL_SCANCODE_F6, {0x75, 0x40, false}},
    {SDL_SCANCODE_F7, {0x76, 0x41, false}},
    {SDL_SCANCODE_F8, {0x77, 0x42, false}},
    {SDL_SCANCODE_F9, {0x78, 0x43, false}},
    {SDL_SCANCODE_F10, {0x79, 0x44, false}},
    {SDL_SCANCODE_F11, {0x7A, 0x57, false}},
    {SDL_SCANCODE_F12, {0x7B, 0x58, false}},

    {SDL_SCANCODE_PRINTSCREEN, {0x2C, 0x37, true}},
    {SDL_SCANCODE_SCROLLLOCK, {0x91, 0x46, false}},
    {SDL_SCANCODE_PAUSE, {0x13, 0x45, true}},
    {SDL_SCANCODE_INSERT, {0x2D, 0x52, true}},
    {SDL_SCANCODE_HOME, {0x24, 0x47, true}},
    {SDL_SCANCODE_PAGEUP, {0x21, 0x49, true}},
    {SDL_SCANCODE_DELETE, {0x2E, 0x53, true}},
    {SDL_SCANCODE_END, {0x23, 0x4F, true}},
    {SDL_SCANCODE_PAGEDOWN, {0x22, 0x51, true}},
    {SDL_SCANCODE_RIGHT, {0x27, 0x4D, true}},
    {SDL_SCANCODE_LEFT, {0x25, 0x4B, true}},
    {SDL_SCANCODE_DOWN, {0x28, 0x50, true}},
    {SDL_SCANCODE_UP, {0x26, 0x48, true}},

    {SDL_SCANCODE_NUMLOCKCLEAR, {0x90, 0x45, false}},
    {SDL_SCANCODE_KP_DIVIDE, {0x6F, 0x35, true}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x6A, 0x37, false}},
    {SDL_SCANCODE_KP_MINUS, {0x6D, 0x4A, false}},
    {SDL_SCANCODE_KP_PLUS, {0x6B, 0x4E, false}},
    {SDL_SCANCODE_KP_ENTER, {0x0D, 0x1C, true}},
    {SDL_SCANCODE_KP_1, {0x61, 0x4F, false}},
    {SDL_SCANCODE_KP_2, {0x62, 0x50, false}},
    {SDL_SCANCODE_KP_3, {0x63, 0x51, false}},
    {SDL_SCANCODE_KP_4, {0x64, 0x4B, false}},
    {SDL_SCANCODE_KP_5, {0x65, 0x4C, false}},
    {SDL_SCANCODE_KP_6, {0x66, 0x4D, false}},
    {SDL_SCANCODE_KP_7, {0x67, 0x47, false}},
    {SDL_SCANCODE_KP_8, {0x68, 0x48, false}},
    {SDL_SCANCODE_KP_9, {0x69, 0x49, false}},
    {SDL_SCANCODE_KP_0, {0x60, 0x52, false}},
    {SDL_SCANCODE_KP_PERIOD, {0x6E, 0x53, false}},

    {SDL_SCANCODE_LCTRL, {0x11, 0x1D, false}},
    {SDL_SCANCODE_LSHIFT, {0x10, 0x2A, false}},
    {SDL_SCANCODE_LALT, {0x12, 0x38, false}},
    {SDL_SCANCODE_LGUI, {0x5B, 0x5B, true}},
    {SDL_SCANCODE_RCTRL, {0x11, 0x1D, true}},
    {SDL_SCANCODE_RSHIFT, {0x10, 0x36, false}},
    {SDL_SCANCODE_RALT, {0x12, 0x38, true}},
    {SDL_SCANCODE_RGUI, {0x5C, 0x5C, true}},
    {SDL_SCANCODE_APPLICATION, {0x5D, 0x5D, true}},
};

// The empty braces give a scancode without a row {0, 0, false}, the same answer as one out of
// range. If a scancode had two rows, the later would win. KP_ENTER gets scan 0x1C with the
// extended flag, which DirectInputKey turns into 0x9C, while RETURN stays 0x1C; dropping the flag
// would merge the two in the keyboard state.
constexpr std::array<KeyCode, SDL_NUM_SCANCODES> BuildLookup() {
  std::array<KeyCode, SDL_NUM_SCANCODES> lookup{};
  for (const Entry& e : kTable) lookup[e.sdl] = e.code;
  return lookup;
}

// Built by the compiler, so it is ready before any start-up code runs, and a row with an index
// outside the array would not compile.
constexpr std::array<KeyCode, SDL_NUM_SCANCODES> kLookup = BuildLookup();

// Written by the platform thread, read by the game's main thread. Bit 0
// keeps a press until the next read, so a key pressed and released between
// two reads is still read down once.
constexpr uint8_t kKeyDown = 0x80;
// Set together with kKeyDown, but a release leaves it alone: only a read or ClearKeyState removes
// it.
constexpr uint8_t kPressedSinceRead = 0x01;
// One entry for each value of a uint8_t key code, so RecordKeyState needs no range check. Static
// storage starts at zero, with every key up.
std::atomic<uint8_t> gKeyState[256];

}  // namespace

// The argument is a plain int used as an array index, so negative values are turned away as well
// as large ones. A caller can spot an unknown key by vk and scan both being 0.
KeyCode KeyCodeFromSdlScancode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return KeyCode{0, 0, false};
  return kLookup[sdlScancode];
}

// The atomic or and and touch just the bits concerned. Storing 0 on release would also wipe the
// mark of a press that has not been read yet. Relaxed order is enough because an entry carries its
// whole meaning itself and announces no other data.
void RecordKeyState(uint8_t directInputKey, bool down) {
  std::atomic<uint8_t>& k = gKeyState[directInputKey];
  if (down)
    k.fetch_or(kKeyDown | kPressedSinceRead, std::memory_order_relaxed);
  else
    k.fetch_and(static_cast<uint8_t>(~kKeyDown), std::memory_order_relaxed);
}

// A quick tap goes 0x81 on press and 0x01 on release; the next read reports 0x80 and leaves 0, and
// the one after reports 0. A held key goes from 0x81 to 0x80 at the first read and keeps reporting
// 0x80. Since a read uses up the marks, a second reader would miss short presses.
void ReadKeyState(uint8_t out[256]) {
  for (int i = 0; i < 256; ++i) {
    // Returns the old value and clears the mark in one step; a separate load and store could lose
    // a press recorded between them. The entries are taken one by one, so the snapshot is not of a
    // single instant.
    uint8_t k = gKeyState[i].fetch_and(static_cast<uint8_t>(~kPressedSinceRead),
                                       std::memory_order_relaxed);
    out[i] = k != 0 ? kKeyDown : 0;
  }
}

// Drops unread press marks along with the down bits, so a tap from before the call is not reported
// later. A key still held reads as up until its next press is recorded.
void ClearKeyState() {
  for (auto& k : gKeyState) k.store(0, std::memory_order_relaxed);
}
