#pragma once
#include <cstddef>
#include <string>

// Building blocks for replacing installed files all or nothing: a new file is
// written and synced under a fresh name beside its target, then swapped in by
// one rename, so the target is always either the old or the new file.

// The running program's own file (host path); empty when it cannot be told.
std::string ExecutablePath();

// Creates a new file with a unique name in dir, writes the bytes with the
// given permission bits, syncs and closes it. 1 with its path in out, or 0
// (nothing left behind).
int WriteTemporaryFile(const std::string& dir, const void* data, size_t size, unsigned mode,
                       std::string& out);

// Swaps the names of two existing files in one step. 1 or 0.
int ExchangeFiles(const std::string& a, const std::string& b);

// Renames from to to only when to does not exist. 1 or 0.
int RenameNoReplace(const std::string& from, const std::string& to);

// Makes the renames inside a folder durable. 1 or 0.
int SyncDirectory(const std::string& dir);
