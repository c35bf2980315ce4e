/*
 * The signal handler stores an atomic flag and TakeQuitSignal reads and clears it in one exchange,
 * so signals arriving between two calls count as one.
 */
#include "platform/QuitSignals.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace {
std::atomic<bool> gQuitSignal{false};
// A lock could deadlock inside a handler.
static_assert(std::atomic<bool>::is_always_lock_free);

void OnQuitSignal(int) { gQuitSignal.store(true); }
}  // namespace

void InstallQuitSignalHandlers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TakeQuitSignal() { return gQuitSignal.exchange(false); }
