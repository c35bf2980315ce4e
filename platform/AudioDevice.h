#pragma once
#include <cstdint>

// Sound buffers as the sound engine uses them: PCM data with volume, pan,
// frequency, a play cursor, one-shot or looping play, and duplicates that
// share the data. The game calls from its main thread; the mixing runs on the
// audio thread and all locking stays behind this interface.

struct AudioFormat {
  int channels = 1;        // 1 or 2
  int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
  uint32_t sampleRate = 22050;
};

// Volume in hundredths of a decibel; pan in hundredths of a decibel of
// attenuation of the opposite side (negative = left).
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioVolumeMax = 0;
constexpr int32_t kAudioPanLeft = -10000;
constexpr int32_t kAudioPanRight = 10000;
// The playback rates a buffer accepts; 0 asks for the buffer's own rate.
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 100000;

using AudioBufferId = uint32_t;  // 0 = none

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // What was opened, for the log.
  virtual const char* Name() const = 0;

  // A stopped buffer with a copy of the PCM bytes (cut to whole frames), at
  // full volume, centred, at its own rate. 0 when the format is not supported
  // or no whole frame is given.
  virtual AudioBufferId CreateBuffer(const AudioFormat& format, const void* data,
                                     uint32_t bytes) = 0;
  // A stopped buffer on the same data with its own cursor, starting with the
  // source's volume, pan and frequency. 0 on failure.
  virtual AudioBufferId DuplicateBuffer(AudioBufferId source) = 0;
  virtual void ReleaseBuffer(AudioBufferId buffer) = 0;

  // Plays from the cursor; once to the end (the cursor then returns to 0) or
  // looping until stopped. False for an unknown buffer.
  virtual bool Play(AudioBufferId buffer, bool looping) = 0;
  // Stops and keeps the cursor.
  virtual void Stop(AudioBufferId buffer) = 0;
  virtual bool IsPlaying(AudioBufferId buffer) = 0;

  // Values outside the ranges above are limited to them.
  virtual void SetVolume(AudioBufferId buffer, int32_t volume) = 0;
  virtual void SetPan(AudioBufferId buffer, int32_t pan) = 0;
  virtual void SetFrequency(AudioBufferId buffer, uint32_t hz) = 0;
  // The rate in force (the own rate while set to 0); 0 for an unknown buffer.
  virtual uint32_t GetFrequency(AudioBufferId buffer) = 0;

  // Byte offset of the next frame to be played; 0 for an unknown buffer.
  virtual uint32_t GetPlayCursor(AudioBufferId buffer) = 0;
  // Moves the cursor to the frame holding the byte offset (limited to the data).
  virtual void SetPlayCursor(AudioBufferId buffer, uint32_t byteOffset) = 0;
};
