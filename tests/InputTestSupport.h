#pragma once
#include <cstdint>
#include <vector>

#include "engine/input/RawInput.h"
#include "engine/window/FocusState.h"
#include "platform/WindowMessages.h"

// Window messages as the platform thread sends them for one key or button.
inline void SendKeyDown(int vk, bool repeat = false) {
  GameMessageHook(nullptr, WM_KEYDOWN, static_cast<uintptr_t>(vk),
                  1 | (repeat ? kKeyPreviousStateBit : 0));
}
inline void SendKeyUp(int vk) {
  GameMessageHook(nullptr, WM_KEYUP, static_cast<uintptr_t>(vk),
                  1 | kKeyPreviousStateBit | kKeyTransitionBit);
}
inline void TypeKeys(const char* keys) {
  for (const char* k = keys; *k; ++k) {
    SendKeyDown(static_cast<uint8_t>(*k));
    SendKeyUp(static_cast<uint8_t>(*k));
  }
}

// The used part of an event buffer.
inline std::vector<uint8_t> ReportBytes(const uint8_t* events) {
  return std::vector<uint8_t>(events, events + events[0]);
}

// Starts the input layer afresh for each test and ends it afterwards.
class InputLayerScope {
 public:
  InputLayerScope() {
    gFocusState = 0;
    InitInput(&window_);
  }
  ~InputLayerScope() {
    ShutdownInput();
    gFocusState = 0;
  }
  void Restart() {
    ShutdownInput();
    InitInput(&window_);
  }

 private:
  int window_ = 0;
};
