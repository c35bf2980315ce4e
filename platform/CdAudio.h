#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WindowMessages.h"

// A virtual CD drive: the audio tracks are WAV files of the installation,
// "music\track02.wav", "music\track03.wav" and so on (track numbers 1 to 99).
// A play runs from one position to another through the shared audio output
// and posts MM_MCINOTIFY (wParam the notice flag, lParam the device id) to
// the window it names when it ends, is stopped or is superseded. Without any
// track file there is no drive. The CD line volume is a value of this process
// alone; it scales the CD's stream and starts at a fixed default.

// Notice flags of MM_MCINOTIFY.
enum : uint32_t {
  MCI_NOTIFY_SUCCESSFUL = 1,
  MCI_NOTIFY_SUPERSEDED = 2,
  MCI_NOTIFY_ABORTED = 4,
  MCI_NOTIFY_FAILURE = 8,
};

// Results of the device calls (0 = success).
enum : uint32_t {
  kCdErrorNotOpen = 1,
  kCdErrorOutOfRange = 2,
};

// Track, minute, second and frame (75 per second) of a position, the track
// in the low byte.
constexpr uint32_t MakeTmsf(uint32_t track, uint32_t minute, uint32_t second, uint32_t frame) {
  return (track & 0xFF) | (minute & 0xFF) << 8 | (second & 0xFF) << 16 | (frame & 0xFF) << 24;
}
constexpr uint32_t TmsfTrack(uint32_t tmsf) { return tmsf & 0xFF; }
constexpr uint32_t TmsfMinute(uint32_t tmsf) { return (tmsf >> 8) & 0xFF; }
constexpr uint32_t TmsfSecond(uint32_t tmsf) { return (tmsf >> 16) & 0xFF; }
constexpr uint32_t TmsfFrame(uint32_t tmsf) { return (tmsf >> 24) & 0xFF; }

constexpr uint32_t kCdLineVolumeMax = 65535;
constexpr uint32_t kCdLineVolumeDefault = 49152;  // three quarters

// The drive as the game's CD music uses it; tests put a recording double in
// its place.
class CdAudioDevice {
 public:
  virtual ~CdAudioDevice() = default;
  // The device id (not 0), or 0 when there is no drive.
  virtual uint32_t Open() = 0;
  // Plays from the position `from` up to the position `to` (a track beyond
  // the last one means the end of the disc); a running play is superseded.
  virtual uint32_t Play(uint32_t device, uint32_t fromTmsf, uint32_t toTmsf,
                        WindowHandle notifyWindow) = 0;
  virtual uint32_t Stop(uint32_t device) = 0;
  virtual void Close(uint32_t device) = 0;
  // The CD line volume, 0 to 65535.
  virtual uint32_t GetLineVolume() = 0;
  virtual void SetLineVolume(uint32_t value) = 0;
};

// The drive of this process.
CdAudioDevice* VirtualCd();

// One track file's bytes as 16-bit stereo frames at `rate`, appended to out;
// a rate of 0 takes the track's own and gives it back. False, out untouched,
// unless the bytes are a PCM wave with data.
bool DecodeCdTrack(const uint8_t* bytes, size_t size, uint32_t& rate, std::vector<int16_t>& out);
