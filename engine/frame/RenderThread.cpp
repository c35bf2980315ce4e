#include "engine/frame/RenderThread.h"

#include <cstdio>

#include "engine/frame/FrameMailbox.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

RenderThreadServices gRenderThreadServices;

// Set by the window procedure on the screenshot key.
extern std::atomic<int> gScreenshotRequest;

namespace {
bool ExitWanted(Thread& self) { return self.StopRequested(); }

int FocusState() {
  return gRenderThreadServices.focusState ? gRenderThreadServices.focusState() : 3;
}

// Returns false when the thread is to end.
bool PauseLoop(Thread& self) {
  bool paused = false;
  while (gRenderPauseRequest.load() || ExitWanted(self)) {
    paused = true;
    gRenderPauseAck.store(1);
    if (gRenderExitRequest.load() || ExitWanted(self)) {
      gRenderThreadAlive.store(0);
      return false;
    }
    SleepMs(10);
  }
  if (paused) gRenderPauseAck.store(0);
  return true;
}

void TakeScreenshot() {
  std::string name = NextScreenshotName();
  if (gRenderThreadServices.setFullViewport) gRenderThreadServices.setFullViewport();
  SleepMs(250);
  if (gRenderThreadServices.saveScreenshot) gRenderThreadServices.saveScreenshot(name.c_str());
  gScreenshotRequest.store(0);
}
}  // namespace

std::string NextScreenshotName() {
  char name[32];
  for (int n = 0; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "%s%.3d.BMP", "Kvl2Dump_", n);
    FILE* f = OpenGameFile(name, "rb");
    if (!f) return name;
    std::fclose(f);
  }
  return name;  // all taken: the last name is used again
}

void RenderThread(Thread& self) {
  // Idle until the first packet.
  while (!gLatestFrameSlot.load() || gRenderPauseRequest.load() || ExitWanted(self)) {
    if (gRenderPauseRequest.load() || ExitWanted(self)) {
      if (!PauseLoop(self)) return;
      continue;
    }
    SleepMs(10);
  }
  for (;;) {
    if (FrameSlot* slot = TakeFrameSlotForDrawing()) {
      if (gRenderThreadServices.beginFrame) gRenderThreadServices.beginFrame();
      gRenderHook(0, 0, slot->buffer);
      if (gScreenshotRequest.load()) TakeScreenshot();
      if (gRenderThreadServices.endFrame) gRenderThreadServices.endFrame();
      gRenderFrameCount.fetch_add(1);
      FinishDrawnSlot(slot);
      // Wait for the focus before flipping, but keep answering the main
      // thread: it may be waiting for a pause acknowledge meanwhile. A pause
      // or exit that ends the wait leaves the frame unshown: an unfocused
      // window has no screen to flip to.
      bool waited = false;
      while (FocusState() != 3 && !gRenderPauseRequest.load() && !ExitWanted(self)) {
        SleepMs(10);
        waited = true;
      }
      if (FocusState() == 3) {
        if (waited && gRenderThreadServices.restoreLostSurfaces)
          gRenderThreadServices.restoreLostSurfaces();
        if (gRenderThreadServices.flip) gRenderThreadServices.flip();
      }
    } else {
      WaitForPublish(10);
    }
    if (!PauseLoop(self)) return;
  }
}

void PauseRenderThread() {
  gRenderPauseRequest.store(1);
  WakeRenderThread();
  while (!gRenderPauseAck.load() && gRenderThreadAlive.load()) SleepMs(10);
}

void ResumeRenderThread() { gRenderPauseRequest.store(0); }

void StopRenderThread(Thread& thread) {
  gRenderPauseRequest.store(1);
  gRenderExitRequest.store(1);
  WakeRenderThread();
  if (thread.Running())
    while (gRenderThreadAlive.load()) SleepMs(10);
  thread.Join();
}
