#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/PixelFormat.h"
#include "platform/PresentScale.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

// The state of the platform thread, shared by the files of the window.

struct PlatformState {
  // Set by the main thread while the window lives.
  std::atomic<SDL_Window*> window{nullptr};
  std::atomic<WindowProc> proc{nullptr};
  std::atomic<bool> doubleClicks{false};
  std::atomic<bool> running{false};

  // What the window procedure has been told, so that showing and focusing
  // from the main thread send the activation messages only when needed.
  std::atomic<bool> hasFocus{false};
  std::atomic<bool> appActive{false};
  std::atomic<bool> paintPending{false};

  std::atomic<int> screenWidth{640};
  std::atomic<int> screenHeight{480};

  // Work for the platform thread; accepting is cleared under the lock when
  // the thread stops taking more.
  std::mutex taskMutex;
  std::deque<std::function<void()>> tasks;
  bool accepting = false;
  std::atomic<bool> wakePending{false};
  // SDL's event queue is up: a push while the platform thread quits the
  // events subsystem could wait forever on a mutex SDL destroys.
  std::mutex wakeMutex;
  bool eventsUp = false;

  // Injected-event barrier.
  std::mutex syncMutex;
  std::condition_variable syncSignal;
  uint64_t syncRequested = 0;
  uint64_t syncDone = 0;

  // The newest flipped frame, waiting to be shown.
  std::mutex frameMutex;
  std::vector<uint8_t> frame;
  int frameWidth = 0, frameHeight = 0, framePitch = 0;
  PixelFormat frameFormat = PixelFormat::Rgb565;
  bool frameDirty = false;
  std::atomic<uint64_t> shownFrames{0};  // frames uploaded and shown

  // Platform thread only. Frames go straight into the window's own pixels
  // when it has a 32-bit surface (surfacePresent); through SDL's renderer
  // otherwise.
  bool surfacePresent = false;
  FrameScaler scaler;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  PixelFormat textureFormat = PixelFormat::Rgb565;
  int modeWidth = 0, modeHeight = 0;  // 0: no mode, window pixels
  uint32_t buttons = 0;               // MK_ flags
  bool minimised = false;
  bool warpEchoPending = false;
  int warpEchoX = 0, warpEchoY = 0;

  // Last member: destroyed first, so a thread still running at exit is
  // joined while everything above is alive.
  Thread thread;
};

PlatformState& Platform();

// The user event that wakes the platform thread (code 0) or marks a sync
// point (code 1, data1 the sync number).
uint32_t PlatformWakeEvent();
void WakePlatformThread();
// Runs fn on the platform thread (at once when called there); with wait,
// returns after it ran. False when the thread does not take work.
bool RunOnPlatformThread(std::function<void()> fn, bool wait);

// Platform thread: one SDL event into window messages.
void TranslateEvent(const SDL_Event& event);
// Platform thread: window pixels to mode pixels and back.
void WindowToMode(int wx, int wy, int* mx, int* my);
void ModeToWindow(int mx, int my, int* wx, int* wy);
// Platform thread: shows the newest frame (uploading it when new).
void PresentNow();
