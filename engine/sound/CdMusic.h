#pragma once
#include <cstdint>

#include "platform/CdAudio.h"
#include "platform/WindowMessages.h"

// The game's music: tracks of the (virtual) CD, track 2 in the menus and
// track 3 in flight, each looped through the drive's completion notices. Its
// loudness is the CD line volume. Every operation leaves its name in the log.
// Main thread only.

// Opens the drive and remembers the window for its notices. 1, or 0 when
// there is no drive.
int CD_Init(WindowHandle window);
// Plays from the start of `from` to the start of the track after `to`, with
// a completion notice; 0 on success, the drive's error otherwise. Nothing
// happens (0) while no drive is open.
uint32_t CD_Play(int fromTrack, int toTrack, bool loop);
// MM_MCINOTIFY: a successful end of the open drive's play restarts the range
// while looping is on; every other notice is ignored.
void CD_Notify(uintptr_t flags, intptr_t deviceId);
void CD_Stop();
// Stops and closes the drive.
void Cd_Exit();
// The CD line volume in [0, 1].
double CD_GetVolume();
void CD_SetVolume(double volume);

// The drive the functions above use (tests put a double in; null restores
// the virtual CD). Only while no drive is open.
void SetCdAudioDevice(CdAudioDevice* device);
