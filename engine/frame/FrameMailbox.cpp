/*
 * Passes frame packets between two threads through three buffers, so packets are filled and drawn
 * outside the lock. The producer acquires a slot, fills it and publishes it; the consumer takes
 * the newest free slot, draws it and finishes it. Age ranks the slots: -1 while being written, 0
 * once published, one more at each later publish; busy keeps both sides off a slot in use. A
 * second mutex with a publish count serves the consumer's sleep and wake-up.
 */
#include "engine/frame/FrameMailbox.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "engine/window/AppWindow.h"
#include "platform/TimedMutex.h"

FrameSlot gFrameSlots[kFrameSlotCount];
std::atomic<FrameSlot*> gLatestFrameSlot{nullptr};
FrameSlot* gWritingFrameSlot = nullptr;
FrameSlot* gLastDrawnFrameSlot = nullptr;
namespace {
uint64_t gPublishedSerial = 0;   // under gRenderMutex
uint64_t gLastDrawnSerial = 0;   // the publish drawn last
}  // namespace

namespace {
void EmptyStep(double) {}
int EmptyRender(int, int, void*) { return 0; }

TimedMutex gRenderMutex;
std::mutex gPublishMutex;
std::condition_variable gPublishSignal;
uint64_t gPublishCount = 0;
}  // namespace

StepHook gStepHook = EmptyStep;
RenderHook gRenderHook = EmptyRender;
double gFramePeriodMs = 32.0;

std::atomic<int> gRenderPauseRequest{0};
std::atomic<int> gRenderPauseAck{0};
std::atomic<int> gRenderExitRequest{0};
std::atomic<int> gRenderThreadAlive{1};
std::atomic<int> gRenderFrameCount{0};

int SetSimulationHooks(StepHook step, double rateHz, size_t packetSize, MessageHook messageHook) {
  gStepHook = step ? step : EmptyStep;
  gFramePeriodMs = 1000.0 / rateHz - 1.5;
  // At 30 Hz the period is 33.3 - 1.5 = 31.8 ms; at 500 Hz it would be 0.5 and is raised to 1. The
  // negated test catches NaN as well.
  if (!(gFramePeriodMs >= 1.0)) gFramePeriodMs = 1.0;
  if (messageHook) gMessageHook = messageHook;
  for (FrameSlot& slot : gFrameSlots) {
    // Buffers are replaced without the lock, so neither thread may be using a slot during this
    // call.
    std::free(slot.buffer);
    slot.buffer = static_cast<unsigned char*>(std::calloc(1, packetSize ? packetSize : 1));
    if (!slot.buffer) return 0;
    slot.size = packetSize;
    slot.busy.store(0);
    slot.age.store(3);
    slot.published = 0;
  }
  return 1;
}

void SetRenderCallback(RenderHook render) { gRenderHook = render ? render : EmptyRender; }

void FreeFrameSlots() {
  for (FrameSlot& slot : gFrameSlots) {
    std::free(slot.buffer);
    slot.buffer = nullptr;
    slot.size = 0;
  }
}

void* AcquireFrameSlot() {
  std::lock_guard<TimedMutex> lock(gRenderMutex);
  FrameSlot* best = nullptr;
  for (FrameSlot& slot : gFrameSlots) {
    if (slot.busy.load() || slot.age.load() < 0) continue;
    // Ties keep the earlier slot: ages 3, 3, 3 pick the first, and its publish leaves 0, 4, 4, so
    // the second is next.
    if (!best || slot.age.load() > best->age.load()) best = &slot;
  }
  if (!best) return nullptr;
  best->busy.store(1);
  best->age.store(-1);
  gWritingFrameSlot = best;
  return best->buffer;
}

void PublishFrameSlot() {
  {
    std::lock_guard<TimedMutex> lock(gRenderMutex);
    if (!gWritingFrameSlot) return;
    for (FrameSlot& slot : gFrameSlots) slot.age.fetch_add(1);
    gWritingFrameSlot->published = ++gPublishedSerial;
    gWritingFrameSlot->busy.store(0);
    gLatestFrameSlot.store(gWritingFrameSlot);
    gWritingFrameSlot = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(gPublishMutex);
    ++gPublishCount;
  }
  gPublishSignal.notify_all();
}

void DrainFrameSlots() {
  if (!gLatestFrameSlot.load()) return;
  bool paused = gRenderPauseAck.load() && gRenderPauseRequest.load();
  gRenderMutex.Lock();
  for (;;) {
    bool anyBusy = false;
    for (FrameSlot& slot : gFrameSlots) {
      if (slot.busy.load())
        anyBusy = true;
      else
        slot.age.store(10);
    }
    // A paused render thread holds no slot, so the ages alone do it; the
    // stale packet from before the switch is then never drawn on resume.
    if (!anyBusy || paused) break;
    // Lets the render thread in to finish its slot. An acquired slot stays busy until published,
    // so publish before draining.
    gRenderMutex.Unlock();
    gRenderMutex.Lock();
  }
  gRenderMutex.Unlock();
}

FrameSlot* TakeFrameSlotForDrawing() {
  std::lock_guard<TimedMutex> lock(gRenderMutex);
  FrameSlot* best = nullptr;
  for (FrameSlot& slot : gFrameSlots) {
    if (slot.busy.load() || slot.age.load() < 0 || slot.age.load() >= 4) continue;
    if (!best || slot.age.load() < best->age.load()) best = &slot;
  }
  // If the newest packet was already drawn, nothing is returned rather than an older one. The
  // serial tells a refilled slot from a repeat.
  if (!best || (best == gLastDrawnFrameSlot && best->published == gLastDrawnSerial)) return nullptr;
  best->busy.store(1);
  gLastDrawnFrameSlot = best;
  gLastDrawnSerial = best->published;
  return best;
}

void FinishDrawnSlot(FrameSlot* slot) {
  if (!slot) return;
  // Cleared under the mutex so the producer's choice sees a settled state.
  std::lock_guard<TimedMutex> lock(gRenderMutex);
  slot->busy.store(0);
}

void WaitForPublish(int timeoutMs) {
  std::unique_lock<std::mutex> lock(gPublishMutex);
  // Taken on entry, so only a later publish ends the wait; the timeout bounds it otherwise.
  uint64_t seen = gPublishCount;
  gPublishSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [seen] {
    return gPublishCount != seen || gRenderPauseRequest.load() || gRenderExitRequest.load();
  });
}

void WakeRenderThread() {
  { std::lock_guard<std::mutex> lock(gPublishMutex); }
  // Set the request flag before calling. Passing through the mutex first means a waiter has either
  // yet to test the flag or is already asleep and gets this signal.
  gPublishSignal.notify_all();
}

void ResetFrameMailbox() {
  FreeFrameSlots();
  for (FrameSlot& slot : gFrameSlots) {
    slot.busy.store(0);
    slot.age.store(3);
    slot.published = 0;
  }
  gLatestFrameSlot.store(nullptr);
  gWritingFrameSlot = nullptr;
  gLastDrawnFrameSlot = nullptr;
  gPublishedSerial = gLastDrawnSerial = 0;
  gStepHook = EmptyStep;
  gRenderHook = EmptyRender;
  gFramePeriodMs = 32.0;
  gRenderPauseRequest.store(0);
  gRenderPauseAck.store(0);
  gRenderExitRequest.store(0);
  gRenderThreadAlive.store(1);
  gRenderFrameCount.store(0);
}
