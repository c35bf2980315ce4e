#pragma once
#include <functional>

// The game's log file and the developer's on-screen message ring.

// Recreates the log file with its first line and remembers the path (cut to
// 63 characters) for Log.
void OpenLog(const char* path, const char* firstLine);
// Appends one line to the log file and echoes it to standard output. Safe
// from any thread: whole lines never interleave.
void Log(const char* text);
// Logs a format with one string in it, the line cut to 511 bytes.
void LogWith(const char* format, const char* value);

constexpr int kMessageSlots = 20;
constexpr int kMessageTextCapacity = 128;  // 127 characters and a terminator
constexpr int kMessageLifetime = 45;       // drawn frames

// Main thread: queues a text (cut to 127 characters) for 45 drawn frames.
// Returns 1, or 0 when 19 messages are already live.
int AddMessage(const char* text);

// Render thread: visits the live messages oldest first with their screen
// position (x 424, y 299 and 12 pixels lower per line), then ages them and
// retires the expired ones. The drawing itself is the caller's.
void VisitAndAgeMessages(const std::function<void(int x, int y, const char* text)>& draw);

// Empties the ring (tests and a new run).
void ResetMessages();
