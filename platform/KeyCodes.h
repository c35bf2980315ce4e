#pragma once
#include <cstdint>

// The keyboard as the game knows it: Windows virtual-key codes for the window
// messages and set-1 scan codes (the DirectInput key codes, extended keys
// with 0x80 added) for the keyboard state.
struct KeyCode {
  uint8_t vk;     // 0 when the key has no virtual-key code
  uint8_t scan;   // set-1 scan code without the extended prefix
  bool extended;  // the key sends the 0xE0 prefix
};

// The codes of an SDL scancode (SDL_Scancode value).
KeyCode KeyCodeFromSdlScancode(int sdlScancode);

// The DirectInput key code of a key: scan | 0x80 for extended keys.
inline uint8_t DirectInputKey(const KeyCode& k) {
  return static_cast<uint8_t>(k.scan | (k.extended ? 0x80 : 0));
}

// The keyboard state by DirectInput key code, kept by the platform thread
// from the key events it translates; 0x80 marks a key that is down. A key
// pressed and released since the previous read reads down once.
void RecordKeyState(uint8_t directInputKey, bool down);
void ReadKeyState(uint8_t out[256]);
void ClearKeyState();
