#pragma once
#include <string>

#include "platform/Thread.h"

// What the render thread calls around each packet. The renderer and the
// display fill these in at start-up; tests use recording doubles.
struct RenderThreadServices {
  void (*beginFrame)() = nullptr;
  void (*endFrame)() = nullptr;
  void (*flip)() = nullptr;                 // flip the primary surface, waiting
  void (*restoreLostSurfaces)() = nullptr;  // after a wait for the focus
  void (*setFullViewport)() = nullptr;
  int (*saveScreenshot)(const char* name) = nullptr;
  int (*focusState)() = nullptr;  // null: always focused
};
extern RenderThreadServices gRenderThreadServices;

// The first free screenshot name, "Kvl2Dump_" and at least three digits,
// from 0 to 9999; the last one when every name is taken.
std::string NextScreenshotName();

// The render thread's body: idle until the first packet, then draw the
// newest packet once, flip, and answer pause and exit requests.
void RenderThread(Thread& self);

// Main-thread side of the handshake.
void PauseRenderThread();   // request and wait for the acknowledge
void ResumeRenderThread();  // clear the request
// Requests the exit and waits until the thread has ended.
void StopRenderThread(Thread& thread);
