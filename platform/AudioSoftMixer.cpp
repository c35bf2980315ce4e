/*
 * Keeps sounds in numbered slots and turns the playing ones into output frames each time Mix runs.
 * Control calls only change a slot's fields under the lock, and the next Mix picks the changes up.
 * One pass adds every audible buffer into a float array, clips the sums once, and gives the same
 * samples to the caller and the capture file. End notices collected during the pass run after the
 * lock is released.
 */
#include "platform/AudioSoftMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Converts hundredths of a decibel: -600 gives 10^-0.3, about 0.5. The floor gives exactly zero,
// which lets MixBuffer skip sampling.
float DecibelsToAmplitude(int32_t hundredths) {
  if (hundredths <= kAudioVolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// A frame is two 16-bit samples, 4 bytes, so 1000 frames give a data size of 4000 and a RIFF size
// of 4036.
void WaveHeader(uint8_t h[44], uint32_t rate, uint64_t frames) {
  uint64_t data64 = frames * 4;
  uint32_t data = data64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(data64);
  std::memcpy(h, "RIFF", 4);
  PutU32(h + 4, data + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, 2);
  PutU32(h + 24, rate);
  PutU32(h + 28, rate * 4);
  PutU16(h + 32, 4);
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, data);
}

}  // namespace

// MixBuffer divides by the output rate, so it must not be zero.
AudioSoftMixer::AudioSoftMixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : 44100) {}

AudioSoftMixer::~AudioSoftMixer() {
  std::lock_guard<std::mutex> lock(mutex_);
  FinishCapture();
}

void AudioSoftMixer::SetName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = name;
}

// The caller holds the lock, and the pointer is good only while it does. Null covers id 0, ids out
// of range and released slots.
AudioSoftMixer::Buffer* AudioSoftMixer::Find(AudioBufferId id) {
  if (id == 0 || id > buffers_.size()) return nullptr;
  return buffers_[id - 1].get();
}

// Takes the first free slot, so a released id can come back for another sound; holders must forget
// an id once they release it.
AudioBufferId AudioSoftMixer::Insert(Buffer&& buffer) {
  for (size_t i = 0; i < buffers_.size(); ++i) {
    if (!buffers_[i]) {
      buffers_[i] = std::make_unique<Buffer>(std::move(buffer));
      return AudioBufferId(i + 1);
    }
  }
  if (buffers_.size() >= 0xFFFFFFF0u) return 0;
  buffers_.push_back(std::make_unique<Buffer>(std::move(buffer)));
  return AudioBufferId(buffers_.size());
}

AudioBufferId AudioSoftMixer::CreateBuffer(const AudioFormat& format, const void* data,
                                           uint32_t bytes) {
  if ((format.channels != 1 && format.channels != 2) ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.sampleRate == 0 || !data)
    return 0;
  auto pcm = std::make_shared<Pcm>();
  pcm->format = format;
  pcm->frameBytes = uint32_t(format.channels * format.bitsPerSample / 8);
  pcm->frames = bytes / pcm->frameBytes;
  // Rejecting empty sounds keeps at least one frame in each buffer; SetPlayCursor's frames - 1 and
  // the modulo by span depend on it.
  if (pcm->frames == 0) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  pcm->bytes.assign(p, p + size_t(pcm->frames) * pcm->frameBytes);
  Buffer b;
  b.pcm = std::move(pcm);
  // The samples are copied before locking, so a large sound does not hold up a running Mix.
  std::lock_guard<std::mutex> lock(mutex_);
  return Insert(std::move(b));
}

AudioBufferId AudioSoftMixer::DuplicateBuffer(AudioBufferId source) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* s = Find(source);
  if (!s) return 0;
  Buffer b;
  // The samples are shared, not copied. Cursor, play state and end notice keep their defaults, so
  // the duplicate starts stopped at frame 0.
  b.pcm = s->pcm;
  b.volume = s->volume;
  b.pan = s->pan;
  b.frequency = s->frequency;
  b.linearGain = s->linearGain;
  return Insert(std::move(b));
}

void AudioSoftMixer::ReleaseBuffer(AudioBufferId buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Emptying the slot instead of erasing it keeps the other ids valid.
  if (Find(buffer)) buffers_[buffer - 1].reset();
}

void AudioSoftMixer::ReleaseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.clear();
}

bool AudioSoftMixer::Play(AudioBufferId buffer, bool looping) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* b = Find(buffer);
  if (!b) return false;
  // The cursor is left alone: a stopped buffer resumes where it was, while a finished one was
  // already rewound.
  b->playing = true;
  b->looping = looping;
  return true;
}

void AudioSoftMixer::Stop(AudioBufferId buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Buffer* b = Find(buffer)) b->playing = false;
}

bool AudioSoftMixer::IsPlaying(AudioBufferId buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* b = Find(buffer);
  return b && b->playing;
}

void AudioSoftMixer::SetVolume(AudioBufferId buffer, int32_t volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Buffer* b = Find(buffer)) b->volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
}

void AudioSoftMixer::SetPan(AudioBufferId buffer, int32_t pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Buffer* b = Find(buffer)) b->pan = std::clamp(pan, kAudioPanLeft, kAudioPanRight);
}

void AudioSoftMixer::SetFrequency(AudioBufferId buffer, uint32_t hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Buffer* b = Find(buffer))
    b->frequency = hz == 0 ? 0 : std::clamp(hz, kAudioFrequencyMin, kAudioFrequencyMax);
}

uint32_t AudioSoftMixer::GetFrequency(AudioBufferId buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* b = Find(buffer);
  if (!b) return 0;
  return b->frequency ? b->frequency : b->pcm->format.sampleRate;
}

uint32_t AudioSoftMixer::GetPlayCursor(AudioBufferId buffer) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* b = Find(buffer);
  if (!b) return 0;
  // Whole frames only: frame 100 of 16-bit stereo reports byte 400.
  return uint32_t(b->position >> 32) * b->pcm->frameBytes;
}

void AudioSoftMixer::SetPlayCursor(AudioBufferId buffer, uint32_t byteOffset) {
  std::lock_guard<std::mutex> lock(mutex_);
  Buffer* b = Find(buffer);
  if (!b) return;
  // Rounds down to a whole frame and stops at the last one, so the cursor stays inside the samples
  // MixBuffer reads.
  uint32_t frame = std::min(byteOffset / b->pcm->frameBytes, b->pcm->frames - 1);
  b->position = uint64_t(frame) << 32;
}

void AudioSoftMixer::SetLinearGain(AudioBufferId buffer, float gain) {
  std::lock_guard<std::mutex> lock(mutex_);
  // std::clamp would let a NaN through and spoil the sum of all buffers, so non-finite gains
  // become silence.
  if (Buffer* b = Find(buffer)) b->linearGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

void AudioSoftMixer::SetEndNotice(AudioBufferId buffer, std::function<void()> notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Buffer* b = Find(buffer)) b->endNotice = std::move(notice);
}

void AudioSoftMixer::MixBuffer(Buffer& b, float* acc, uint32_t frames,
                               std::vector<std::function<void()>>& ended) {
  const Pcm& p = *b.pcm;
  uint32_t rate = b.frequency ? b.frequency : p.format.sampleRate;
  // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0x80000000,
  // half a frame.
  uint64_t step = (uint64_t(rate) << 32) / outputRate_;
  uint64_t span = uint64_t(p.frames) << 32;
  float amp = DecibelsToAmplitude(b.volume) * b.linearGain;
  float left = amp, right = amp;
  // Pan only weakens the opposite side: a pan of 600 halves the left and leaves the right
  // unchanged.
  if (b.pan > 0) left *= DecibelsToAmplitude(-b.pan);
  if (b.pan < 0) right *= DecibelsToAmplitude(b.pan);

  if (!acc || (left == 0.0f && right == 0.0f)) {
    // Nothing to hear: only the cursor moves.
    uint64_t end = b.position + step * frames;
    if (end < span) {
      b.position = end;
    } else if (b.looping) {
      b.position = end % span;
    } else {
      b.playing = false;
      b.position = 0;
      if (b.endNotice) ended.push_back(b.endNotice);
    }
    return;
  }

  const uint8_t* data = p.bytes.data();
  const bool stereo = p.format.channels == 2;
  const bool wide = p.format.bitsPerSample == 16;
  auto sample = [&](uint32_t frame, int channel) -> float {
    // Mono ignores the channel and feeds the same sample to both sides.
    size_t at = size_t(frame) * p.frameBytes + (stereo ? channel : 0) * (wide ? 2 : 1);
    if (wide) return float(int16_t(uint16_t(data[at] | data[at + 1] << 8))) * (1.0f / 32768.0f);
    return float(int(data[at]) - 128) * (1.0f / 128.0f);
  };
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t at = uint32_t(b.position >> 32);
    // The last frame blends into the first when looping, avoiding a jump at the seam; a one-shot
    // holds its last sample.
    uint32_t next = at + 1 < p.frames ? at + 1 : (b.looping ? 0 : at);
    float t = float(uint32_t(b.position)) * (1.0f / 4294967296.0f);
    float l0 = sample(at, 0), l1 = sample(next, 0);
    float r0 = sample(at, 1), r1 = sample(next, 1);
    acc[2 * i] += (l0 + (l1 - l0) * t) * left;
    acc[2 * i + 1] += (r0 + (r1 - r0) * t) * right;
    b.position += step;
    if (b.position >= span) {
      if (b.looping) {
        // Modulo, not one subtraction, because a step can exceed the whole length of a very short
        // loop.
        b.position %= span;
      } else {
        b.playing = false;
        b.position = 0;
        // The notice is copied, so it stays set for a later play of the same buffer.
        if (b.endNotice) ended.push_back(b.endNotice);
        return;
      }
    }
  }
}

void AudioSoftMixer::Mix(int16_t* out, uint32_t frames) {
  std::vector<std::function<void()>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With neither an output nor a capture, acc stays null and MixBuffer only moves cursors.
    bool audible = out || capture_;
    float* acc = nullptr;
    if (audible) {
      // Zeroed on each pass because MixBuffer adds to what is there.
      scratch_.assign(size_t(frames) * 2, 0.0f);
      acc = scratch_.data();
    }
    for (auto& b : buffers_)
      if (b && b->playing) MixBuffer(*b, acc, frames, ended);
    if (audible) {
      int16_t* dst = out;
      if (!dst) {
        scratchOut_.resize(size_t(frames) * 2);
        dst = scratchOut_.data();
      }
      for (size_t i = 0; i < size_t(frames) * 2; ++i) {
        // Clipping waits for the full sum: two buffers at 0.75 reach 1.5 and come out as 32767.
        float v = std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f;
        dst[i] = int16_t(std::lrint(v));
      }
      if (capture_) {
        std::vector<uint8_t> le(size_t(frames) * 4);
        for (size_t i = 0; i < size_t(frames) * 2; ++i) PutU16(&le[2 * i], uint16_t(dst[i]));
        std::fwrite(le.data(), 1, le.size(), capture_);
        captureFrames_ += frames;
      }
    }
  }
  // A notice may call back into the mixer, whose mutex is not recursive, so running it under the
  // lock could deadlock. It can therefore still arrive after another thread has released the
  // buffer.
  for (auto& notice : ended) notice();
}

bool AudioSoftMixer::StartCapture(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Any earlier capture is completed first, even if the new file then fails to open.
  FinishCapture();
  capture_ = std::fopen(hostPath.c_str(), "wb");
  if (!capture_) return false;
  uint8_t header[44];
  // Reserves the 44 bytes with zero lengths; FinishCapture writes the real ones.
  WaveHeader(header, outputRate_, 0);
  std::fwrite(header, 1, sizeof header, capture_);
  captureFrames_ = 0;
  return true;
}

void AudioSoftMixer::StopCapture() {
  std::lock_guard<std::mutex> lock(mutex_);
  FinishCapture();
}

// Expects the lock to be held. The frame count is known only now, so the header is rewritten at
// the start of the file before closing.
void AudioSoftMixer::FinishCapture() {
  if (!capture_) return;
  uint8_t header[44];
  WaveHeader(header, outputRate_, captureFrames_);
  std::fseek(capture_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, capture_);
  std::fclose(capture_);
  capture_ = nullptr;
}
