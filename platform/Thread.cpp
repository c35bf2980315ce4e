/*
 * Runs a body on a worker thread that polls a stop flag; Start refuses until an earlier thread,
 * even a finished one, has been joined.
 */
#include "platform/Thread.h"

#include <system_error>

Thread::~Thread() { StopAndJoin(); }

int Thread::Start(Body body) {
  if (thread_.joinable()) return 0;
  stop_.store(false);
  // Set before the thread exists, so a quick body's final false is not overwritten.
  running_.store(true);
  try {
    thread_ = std::thread([this, body = std::move(body)]() {
      body(*this);
      running_.store(false);
    });
  } catch (const std::system_error&) {
    running_.store(false);
    return 0;
  }
  return 1;
}

void Thread::StopAndJoin() {
  RequestStop();
  Join();
}

void Thread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}
