#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The hand-over of frame packets from the simulation step (main thread) to
// the render thread: three slots, each one complete packet, chosen under the
// render mutex; packet contents are written and read outside it, guarded by
// the busy flags.
struct FrameSlot {
  unsigned char* buffer = nullptr;
  size_t size = 0;
  std::atomic<int> busy{0};
  std::atomic<int> age{3};
  // Which publish filled it (0: none yet), under the mailbox's lock: a
  // slot written again holds a new packet even though it was drawn last.
  uint64_t published = 0;
};

constexpr int kFrameSlotCount = 3;
extern FrameSlot gFrameSlots[kFrameSlotCount];
extern std::atomic<FrameSlot*> gLatestFrameSlot;
extern FrameSlot* gWritingFrameSlot;
extern FrameSlot* gLastDrawnFrameSlot;

using StepHook = void (*)(double dt);
using RenderHook = int (*)(int, int, void* packet);
using MessageHook = intptr_t (*)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

extern StepHook gStepHook;
extern RenderHook gRenderHook;
extern double gFramePeriodMs;

// Render-thread control, shared by the main thread and the render thread.
extern std::atomic<int> gRenderPauseRequest;
extern std::atomic<int> gRenderPauseAck;
extern std::atomic<int> gRenderExitRequest;
extern std::atomic<int> gRenderThreadAlive;
extern std::atomic<int> gRenderFrameCount;

// Installs the step, the frame rate and the message hook, and gives each slot
// a packet buffer of the given size (busy 0, age 3). Returns 1, or 0 when the
// buffers cannot be had.
int SetSimulationHooks(StepHook step, double rateHz, size_t packetSize, MessageHook messageHook);
void SetRenderCallback(RenderHook render);
// Frees the packet buffers (shutdown).
void FreeFrameSlots();

// Producer: the free slot with the greatest age; never fails while the
// consumer holds at most one slot.
void* AcquireFrameSlot();
void PublishFrameSlot();
// Makes every published packet stale and waits until no slot is busy. Does
// nothing before the first publish or while the render thread is paused.
void DrainFrameSlots();

// Consumer side, one step of the draw loop: chooses the free slot with the
// smallest age below 4 that was not drawn last, marks it busy and returns it;
// null when nothing new qualifies. FinishDrawnSlot clears the busy flag.
FrameSlot* TakeFrameSlotForDrawing();
void FinishDrawnSlot(FrameSlot* slot);
// Waits up to timeoutMs for a publish (or a pause or exit request) so the
// render thread does not spin when nothing new arrives.
void WaitForPublish(int timeoutMs);
// Wakes a waiting render thread (pause and exit requests).
void WakeRenderThread();

// Resets the mailbox to its state before any hooks (tests).
void ResetFrameMailbox();
