#pragma once
#include <atomic>
#include <functional>
#include <thread>

// A worker thread that ends on a stop flag and is joined; there is no
// suspend or terminate. The body polls StopRequested() in its loops.
class Thread {
 public:
  using Body = std::function<void(Thread&)>;
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Returns 1 when the thread was started, 0 when it already runs or the
  // system refused.
  int Start(Body body);
  void RequestStop() { stop_.store(true); }
  bool StopRequested() const { return stop_.load(); }
  // True from Start until the body has returned.
  bool Running() const { return running_.load(); }
  // Requests the stop and waits for the body to return.
  void StopAndJoin();
  void Join();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
};
