#pragma once
#include <SDL.h>

#include "platform/Window.h"

// A key event as the window system sends it to the game's window.
inline void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = PlatformWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  SDL_PushEvent(&e);
}

// Press and release at once: the game must count a press that no poll saw
// held, whatever the load on the machine.
inline void Tap(SDL_Scancode scancode) {
  PushKey(scancode, true);
  PushKey(scancode, false);
}
