#pragma once

// The sound list: every effect sample of the game under a short name, loaded
// once at start-up from "lists\sounds.tx" and found by name afterwards. The
// file has three header lines, then per sound: name, wave file (under
// "sounds\"), reference distance, gain, looped flag, update rate.

constexpr int kSoundListCapacity = 100;
constexpr int kResourceNameCapacity = 25;  // 24 characters and a terminator
constexpr char kSoundListFile[] = "lists\\sounds.tx";

// Appends the list's sounds. A line that does not parse is skipped; a sound
// that fails to load is logged and skipped while the rest still load.
// Returns 1, or 0 when the file cannot be opened or a sound failed.
int LoadSoundList(const char* path);
// The sample index of the first entry of that name (ASCII case ignored);
// entry 0's on a miss, without a log line.
int FindSound(const char* name);
int SoundCount();
// Empties the list (start-up clears every resource list first).
void ClearSoundList();
