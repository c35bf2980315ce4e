#include "platform/CdAudio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/AudioSoftMixer.h"
#include "platform/AudioWave.h"
#include "platform/Console.h"
#include "platform/MessageQueue.h"
#include "platform/Paths.h"

namespace {

constexpr int kLastTrack = 99;

std::string TrackPath(int track) {
  char name[32];
  std::snprintf(name, sizeof name, "music\\track%02d.wav", track);
  return name;
}

// One track as 16-bit stereo at `rate` (0: the track's own rate, returned).
bool DecodeTrack(int track, uint32_t& rate, std::vector<int16_t>& out) {
  std::string bytes;
  std::string path = TrackPath(track);
  if (!ReadWholeFile(path, bytes)) return false;
  if (!DecodeCdTrack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rate, out)) {
    PlatformLog(("CD track is not a PCM wave file: " + path).c_str());
    return false;
  }
  return true;
}

class VirtualCdDrive : public CdAudioDevice {
 public:
  uint32_t Open() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return device_;
    bool any = false;
    for (int t = 1; t <= kLastTrack && !any; ++t) any = GameFileExists(TrackPath(t));
    if (!any) return 0;
    OpenAudioOutput();
    mixer_ = AudioOutputMixer();
    device_ = ++lastDevice_;
    return device_;
  }

  uint32_t Play(uint32_t device, uint32_t fromTmsf, uint32_t toTmsf,
                WindowHandle window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!device_ || device != device_) return kCdErrorNotOpen;
    int from = int(TmsfTrack(fromTmsf));
    int to = int(TmsfTrack(toTmsf));
    if (from < 1 || from > kLastTrack || !GameFileExists(TrackPath(from))) return kCdErrorOutOfRange;
    if (to < from) return kCdErrorOutOfRange;

    std::vector<int16_t> pcm;
    uint32_t rate = 0;
    size_t startFrame = 0, endFrame = 0;
    for (int t = from; t <= std::min(to, kLastTrack); ++t) {
      if (!GameFileExists(TrackPath(t))) continue;
      size_t before = pcm.size() / 2;
      if (t == to) {
        endFrame = before + Offset(toTmsf, rate);
        break;
      }
      if (!DecodeTrack(t, rate, pcm)) continue;
      if (t == from) startFrame = Offset(fromTmsf, rate);
    }
    size_t total = pcm.size() / 2;
    if (endFrame == 0 || endFrame > total) endFrame = total;
    if (startFrame >= endFrame) return kCdErrorOutOfRange;

    EndPlay(MCI_NOTIFY_SUPERSEDED);
    AudioSoftMixer* mixer = mixer_;
    AudioFormat format{2, 16, rate};
    buffer_ = mixer->CreateBuffer(format, pcm.data() + startFrame * 2,
                                  uint32_t((endFrame - startFrame) * 4));
    if (!buffer_) return kCdErrorOutOfRange;
    window_ = window;
    if (++lastToken_ == 0) ++lastToken_;
    const uint32_t token = lastToken_;
    const uint32_t id = device_;
    owedNotice_.store(token);
    mixer->SetLinearGain(buffer_, float(lineVolume_.load()) / kCdLineVolumeMax);
    mixer->SetEndNotice(buffer_, [this, token, window, id] { Finished(token, window, id); });
    mixer->Play(buffer_, false);
    return 0;
  }

  uint32_t Stop(uint32_t device) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!device_ || device != device_) return kCdErrorNotOpen;
    EndPlay(MCI_NOTIFY_ABORTED);
    return 0;
  }

  void Close(uint32_t device) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!device_ || device != device_) return;
      EndPlay(MCI_NOTIFY_ABORTED);
      device_ = 0;
      mixer_ = nullptr;
    }
    // Outside the lock: closing waits for the audio thread, which may be
    // about to report an end.
    CloseAudioOutput();
  }

  uint32_t GetLineVolume() override { return lineVolume_.load(); }

  void SetLineVolume(uint32_t value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lineVolume_.store(std::min(value, kCdLineVolumeMax));
    if (buffer_) mixer_->SetLinearGain(buffer_, float(lineVolume_.load()) / kCdLineVolumeMax);
  }

 private:
  // Frames from the start of a track to a position inside it.
  static size_t Offset(uint32_t tmsf, uint32_t rate) {
    double seconds = TmsfMinute(tmsf) * 60.0 + TmsfSecond(tmsf) + TmsfFrame(tmsf) / 75.0;
    return size_t(seconds * rate);
  }

  // Ends a running play with the notice its end deserves, unless the audio
  // thread has reported its end already. Lock held.
  void EndPlay(uint32_t notice) {
    if (!buffer_) return;
    mixer_->ReleaseBuffer(buffer_);
    buffer_ = 0;
    if (owedNotice_.exchange(0) != 0) PostMessage(window_, MM_MCINOTIFY, notice, intptr_t(device_));
  }

  // The audio thread's report that a play reached its end. It runs under
  // SDL's device lock, which the drive's calls take under the drive's lock
  // (opening the output), so it takes no lock of the drive: the play's one
  // notice goes to whichever of this and EndPlay claims it first. The
  // finished buffer is released by the next play, stop or close.
  void Finished(uint32_t token, WindowHandle window, uint32_t device) {
    uint32_t expected = token;
    if (owedNotice_.compare_exchange_strong(expected, 0))
      PostMessage(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, intptr_t(device));
  }

  std::mutex mutex_;
  uint32_t device_ = 0;
  uint32_t lastDevice_ = 0;
  AudioSoftMixer* mixer_ = nullptr;  // the output's, while the drive is open
  AudioBufferId buffer_ = 0;
  WindowHandle window_ = nullptr;
  uint32_t lastToken_ = 0;
  std::atomic<uint32_t> owedNotice_{0};  // the token of the play whose notice is owed, 0: none
  std::atomic<uint32_t> lineVolume_{kCdLineVolumeDefault};
};

}  // namespace

bool DecodeCdTrack(const uint8_t* p, size_t bytes, uint32_t& rate, std::vector<int16_t>& out) {
  WaveFormatRecord f;
  size_t start = 0, size = 0;
  if (!ParseWaveBytes(p, bytes, &f, &start, &size) || size == 0) return false;
  const int frameBytes = f.channels * f.bitsPerSample / 8;
  const size_t frames = size / frameBytes;
  auto sample = [&](size_t frame, int channel) -> float {
    size_t at = start + frame * frameBytes + (f.channels == 2 ? channel : 0) * (f.bitsPerSample / 8);
    if (f.bitsPerSample == 16) return float(int16_t(uint16_t(p[at] | p[at + 1] << 8)));
    return float((int(p[at]) - 128) * 256);
  };
  if (rate == 0) rate = f.samplesPerSec;
  const double step = double(f.samplesPerSec) / rate;
  const size_t outFrames = size_t(frames / step);
  out.reserve(out.size() + outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    double x = i * step;
    size_t a = std::min(size_t(x), frames - 1);
    size_t b = std::min(a + 1, frames - 1);
    float t = float(x - double(a));
    for (int c = 0; c < 2; ++c) {
      float v = sample(a, c) + (sample(b, c) - sample(a, c)) * t;
      out.push_back(int16_t(std::clamp(v, -32768.0f, 32767.0f)));
    }
  }
  return true;
}

CdAudioDevice* VirtualCd() {
  static VirtualCdDrive drive;
  return &drive;
}
