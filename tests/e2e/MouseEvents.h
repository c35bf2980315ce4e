#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/input/RawInput.h"
#include "frontend/screens/Screen.h"
#include "platform/Window.h"
#include "platform/WindowState.h"

// Drives the menus' own pointer as a player's mouse does. The game puts the
// cursor back to (kMouseCentreX, kMouseCentreY) every poll and moves its
// pointer by half the movement, so a step of the pointer by (dx, dy) is a
// cursor motion to the centre plus twice that. Each step waits until the
// menu frame shows the pointer moved (a motion may come while the game's own
// cursor warp is pending and be dropped: it is then sent again).
class MenuMouse {
 public:
  // waitFor(condition): false when the game ended or the time ran out.
  explicit MenuMouse(std::function<bool(const std::function<bool()>&)> waitFor)
      : waitFor_(std::move(waitFor)) {}

  static std::pair<int, int> Pointer() {
    int v = gMenuPointerAt.load();
    return {v >> 16, v & 0xFFFF};
  }

  bool MoveTo(int x, int y) {
    // The pointer is known once a menu frame has shown it.
    int first = gMenuFramesDrawn.load() + 1;
    if (!waitFor_([first] { return gMenuFramesDrawn.load() >= first; })) return false;
    for (int tries = 0; tries < 60; ++tries) {
      // Plain names, not a structured binding: the lambda below captures them.
      const std::pair<int, int> at = Pointer();
      const int px = at.first, py = at.second;
      if (std::abs(x - px) <= 2 && std::abs(y - py) <= 2) return true;
      int dx = std::clamp(x - px, -60, 60), dy = std::clamp(y - py, -40, 40);
      int wx, wy;
      ModeToWindowCoords(kMouseCentreX + 2 * dx, kMouseCentreY + 2 * dy, &wx, &wy);
      Motion(wx, wy);
      int until = gMenuFramesDrawn.load() + 40;
      if (!waitFor_([&] { return Pointer() != std::make_pair(px, py) || gMenuFramesDrawn.load() >= until; }))
        return false;
    }
    return false;
  }

  // A press and release of the left button at the centre, once the pointer
  // has arrived: the button adds no movement of its own. Waits for three
  // more menu frames, or until done holds (a click that leaves the menus).
  bool Click(const std::function<bool()>& done) {
    int wx, wy;
    ModeToWindowCoords(kMouseCentreX, kMouseCentreY, &wx, &wy);
    Button(true, wx, wy);
    Button(false, wx, wy);
    int until = gMenuFramesDrawn.load() + 3;
    return waitFor_([&] { return gMenuFramesDrawn.load() >= until || done(); });
  }

 private:
  static void ModeToWindowCoords(int mx, int my, int* wx, int* wy) {
    *wx = mx, *wy = my;
    RunOnPlatformThread([&] { ModeToWindow(mx, my, wx, wy); }, true);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = PlatformWindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = PlatformWindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }

  std::function<bool(const std::function<bool()>&)> waitFor_;
};
