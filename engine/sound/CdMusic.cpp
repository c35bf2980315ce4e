/*
 * Keeps a range of CD tracks playing by asking for a notice with the play and issuing the same
 * play again when a successful notice comes back. The open device id, the range and the loop flag
 * are shared by the functions: CD_Init must have set the id before CD_Play has any effect.
 * Stopping clears the loop flag before it talks to the drive, so a late notice cannot restart the
 * music.
 */
#include "engine/sound/CdMusic.h"

#include <cmath>

#include "engine/core/Log.h"

namespace {

CdAudioDevice* gDrive = nullptr;
uint32_t gDeviceId = 0;
WindowHandle gNotifyWindow = nullptr;
int gFromTrack = 0;
int gToTrack = 0;  // the track after the last one played
bool gLooping = false;

CdAudioDevice* Drive() { return gDrive ? gDrive : VirtualCd(); }

uint32_t PlayRange() {
  return Drive()->Play(gDeviceId, MakeTmsf(uint32_t(gFromTrack), 0, 0, 0),
                       MakeTmsf(uint32_t(gToTrack), 0, 0, 0), gNotifyWindow);
}

}  // namespace

void SetCdAudioDevice(CdAudioDevice* device) {
  if (gDeviceId == 0) gDrive = device;
}

int CD_Init(WindowHandle window) {
  if (gDeviceId) return 1;
  gDeviceId = Drive()->Open();
  if (!gDeviceId) return 0;
  gNotifyWindow = window;
  return 1;
}

uint32_t CD_Play(int fromTrack, int toTrack, bool loop) {
  Log("CD_Play");
  if (!gDeviceId) return 0;
  gFromTrack = fromTrack;
  // The end is exclusive: CD_Play(2, 2, true) runs from the start of track 2 to the start of track
  // 3.
  gToTrack = toTrack + 1;
  gLooping = loop;
  return PlayRange();
}

void CD_Notify(uintptr_t flags, intptr_t deviceId) {
  Log("CD_Notify");
  if (flags != MCI_NOTIFY_SUCCESSFUL || !gDeviceId || deviceId != intptr_t(gDeviceId) ||
      !gLooping)
    return;
  Log("CD_Play2");
  PlayRange();
}

void CD_Stop() {
  Log("CD_Stop");
  gLooping = false;
  if (gDeviceId) Drive()->Stop(gDeviceId);
}

void Cd_Exit() {
  Log("Cd_Exit");
  if (!gDeviceId) return;
  Log("CD_Stop");
  gLooping = false;
  Drive()->Stop(gDeviceId);
  Drive()->Close(gDeviceId);
  gDeviceId = 0;
}

double CD_GetVolume() {
  Log("CD_GetVolume");
  double v = Drive()->GetLineVolume() / 65536.0;
  return v > 1.0 ? 1.0 : v;
}

void CD_SetVolume(double volume) {
  Log("CD_SetVolume");
  // Written as a negation so that NaN becomes 0 too.
  if (!(volume > 0.0)) volume = 0.0;
  if (volume > 1.0) volume = 1.0;
  double value = std::floor(volume * 65536.0);
  // Full volume scales to 65536, one more than 16 bits hold, so it goes out as 65535.
  Drive()->SetLineVolume(value > 65535.0 ? 65535u : uint32_t(value));
}
