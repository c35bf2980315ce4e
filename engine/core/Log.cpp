/*
 * Keeps a log file and a ring of on-screen messages. Log reopens the file for each line under a
 * mutex, closes it again and echoes the line to the console. The ring has no lock: apart from
 * ResetMessages, only AddMessage moves the head and only VisitAndAgeMessages moves the tail, so it
 * allows one thread on each side. Each publishes its index with a release store that the other
 * reads with acquire.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/Console.h"
#include "platform/Paths.h"

namespace {
char gLogPath[64];
std::mutex gLogMutex;

struct MessageSlot {
  char text[kMessageTextCapacity];
  std::atomic<int> lifetime{0};
};
MessageSlot gMessages[kMessageSlots];
std::atomic<int> gMessageHead{0};
std::atomic<int> gMessageTail{0};
}  // namespace

void OpenLog(const char* path, const char* firstLine) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::snprintf(gLogPath, sizeof gLogPath, "%s", path ? path : "");
  if (FILE* f = OpenGameFile(gLogPath, "w")) {
    std::fputs(firstLine ? firstLine : "", f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

void Log(const char* text) {
  const char* t = text ? text : "";
  std::lock_guard<std::mutex> lock(gLogMutex);
  // With an empty path, as before the first OpenLog, only the console gets the line.
  if (gLogPath[0]) {
    if (FILE* f = OpenGameFile(gLogPath, "a+")) {
      std::fputs(t, f);
      std::fputc('\n', f);
      std::fclose(f);
    }
  }
  PrintLine(stdout, t);
}

int AddMessage(const char* text) {
  int head = gMessageHead.load(std::memory_order_relaxed);
  // One slot stays empty so that a full ring can be told from an empty one, where head equals
  // tail.
  int next = head + 1 == kMessageSlots ? 0 : head + 1;
  if (next == gMessageTail.load(std::memory_order_acquire)) return 0;
  std::snprintf(gMessages[head].text, kMessageTextCapacity, "%s", text ? text : "");
  gMessages[head].lifetime.store(kMessageLifetime, std::memory_order_relaxed);
  gMessageHead.store(next, std::memory_order_release);
  return 1;
}

void VisitAndAgeMessages(const std::function<void(int x, int y, const char* text)>& draw) {
  int head = gMessageHead.load(std::memory_order_acquire);
  int tail = gMessageTail.load(std::memory_order_relaxed);
  int y = 299;
  for (int i = tail; i != head; i = (i + 1) % kMessageSlots, y += 12) {
    if (draw) draw(424, y, gMessages[i].text);
    // fetch_sub returns the old value, so a message that starts at 45 is visited 45 times and
    // retired on the last visit, when 1 becomes 0.
    if (gMessages[i].lifetime.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0) {
      // Slots expire in order: tail only ever passes the oldest one.
      if (i == tail) {
        tail = (tail + 1) % kMessageSlots;
        gMessageTail.store(tail, std::memory_order_release);
      }
    }
  }
}

void ResetMessages() {
  gMessageHead.store(0);
  gMessageTail.store(0);
}

void LogWith(const char* format, const char* value) {
  char line[512];
  std::snprintf(line, sizeof line, format, value);
  Log(line);
}
