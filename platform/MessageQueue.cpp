/*
 * Keeps one process-wide FIFO of window messages behind a single mutex. Posting signals a
 * condition variable on which the blocking read sleeps, while peeking returns at once.
 */
#include "platform/MessageQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {
std::mutex gQueueMutex;
std::condition_variable gQueueSignal;
std::deque<WindowMessage> gQueue;
}  // namespace

int PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.push_back({window, message, wParam, lParam});
  }
  // Signalled after the lock is released, so the woken reader need not wait for the poster to let
  // go of the mutex.
  gQueueSignal.notify_one();
  return 1;
}

bool PeekMessage(WindowMessage& out, bool remove) {
  std::lock_guard<std::mutex> lock(gQueueMutex);
  if (gQueue.empty()) return false;
  out = gQueue.front();
  if (remove) gQueue.pop_front();
  return true;
}

bool GetMessage(WindowMessage& out) {
  std::unique_lock<std::mutex> lock(gQueueMutex);
  gQueueSignal.wait(lock, [] { return !gQueue.empty(); });
  out = gQueue.front();
  gQueue.pop_front();
  // The quit message is still taken and copied to out, so its exit code can be read from wParam.
  return out.message != WM_QUIT;
}

void PostQuitMessage(int exitCode) {
  PostMessage(nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

void ClearMessageQueue() {
  std::lock_guard<std::mutex> lock(gQueueMutex);
  gQueue.clear();
}
