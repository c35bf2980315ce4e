#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"

// The software mixer behind every sound buffer: it resamples each playing
// buffer to the output rate with linear interpolation, applies volume and pan
// and sums into 16-bit stereo. Every call takes the mixer's lock, so the game
// thread and the audio thread never see a half-made change.
class AudioSoftMixer : public AudioDevice {
 public:
  explicit AudioSoftMixer(uint32_t outputRate);
  ~AudioSoftMixer() override;

  const char* Name() const override { return name_.c_str(); }
  void SetName(const std::string& name);
  uint32_t OutputRate() const { return outputRate_; }

  AudioBufferId CreateBuffer(const AudioFormat& format, const void* data, uint32_t bytes) override;
  AudioBufferId DuplicateBuffer(AudioBufferId source) override;
  void ReleaseBuffer(AudioBufferId buffer) override;
  bool Play(AudioBufferId buffer, bool looping) override;
  void Stop(AudioBufferId buffer) override;
  bool IsPlaying(AudioBufferId buffer) override;
  void SetVolume(AudioBufferId buffer, int32_t volume) override;
  void SetPan(AudioBufferId buffer, int32_t pan) override;
  void SetFrequency(AudioBufferId buffer, uint32_t hz) override;
  uint32_t GetFrequency(AudioBufferId buffer) override;
  uint32_t GetPlayCursor(AudioBufferId buffer) override;
  void SetPlayCursor(AudioBufferId buffer, uint32_t byteOffset) override;

  // A linear factor on top of the volume (the CD line volume), 0..1.
  void SetLinearGain(AudioBufferId buffer, float gain);
  // Called once, outside the lock, after a one-shot play of the buffer has
  // reached its end (not when it is stopped or released).
  void SetEndNotice(AudioBufferId buffer, std::function<void()> notice);

  // Mixes the next frames into interleaved stereo (out may be null: the time
  // still passes) and appends them to the capture file when one is open.
  void Mix(int16_t* out, uint32_t frames);

  // Writes every mixed frame from now on to a 16-bit stereo WAV file.
  bool StartCapture(const std::string& hostPath);
  void StopCapture();

  // Releases every buffer.
  void ReleaseAll();

 private:
  struct Pcm {
    AudioFormat format;
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;
    uint32_t frameBytes = 0;
  };
  struct Buffer {
    std::shared_ptr<const Pcm> pcm;
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames, 32.32 fixed point
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;  // 0 = own rate
    float linearGain = 1.0f;
    std::function<void()> endNotice;
  };

  Buffer* Find(AudioBufferId id);
  AudioBufferId Insert(Buffer&& buffer);
  void MixBuffer(Buffer& b, float* acc, uint32_t frames, std::vector<std::function<void()>>& ended);
  void FinishCapture();

  std::mutex mutex_;
  std::string name_;
  uint32_t outputRate_;
  std::vector<std::unique_ptr<Buffer>> buffers_;  // id - 1
  std::vector<float> scratch_;
  std::vector<int16_t> scratchOut_;
  FILE* capture_ = nullptr;
  uint64_t captureFrames_ = 0;
};
