#pragma once
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Window.h"

// Drives the platform thread for real: SDL events are pushed into SDL's
// queue, the platform thread translates them, and the test pumps the
// messages as the main loop does.

inline void InjectKey(SDL_Scancode code, bool down, bool repeat = false, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = PlatformWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

inline void InjectText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = PlatformWindowId();
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

inline void InjectWindowEvent(uint8_t event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = PlatformWindowId();
  e.window.event = event;
  SDL_PushEvent(&e);
}

inline void InjectButton(uint8_t button, bool down, int x, int y, int clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = PlatformWindowId();
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<uint8_t>(clicks);
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

inline void InjectMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = PlatformWindowId();
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

inline void InjectQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Waits for the platform thread to translate everything pushed so far, then
// takes the queued messages (dispatching each when asked). Stops after
// WM_QUIT.
inline std::vector<WindowMessage> PumpMessages(bool dispatch) {
  SyncPlatformThread();
  std::vector<WindowMessage> got;
  WindowMessage m;
  while (PeekMessage(m, true)) {
    got.push_back(m);
    if (m.message == WM_QUIT) break;
    if (dispatch) DispatchMessage(m);
  }
  return got;
}
