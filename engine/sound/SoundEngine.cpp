/*
 * Plays wave samples through a small set of device buffers per sample. PlaySample only books a
 * voice, and UpdateSound later sends its volume and frequency and starts the buffer, so nothing
 * new is heard until a pass runs with the listener enabled. Ordinary voices are tied to one buffer
 * each through voiceOnBuffer, while looped voices sit in a linked list and compete for the buffers
 * by distance at each update. Voices live in a pool with a free list, and handles carry a
 * generation so that an ended voice's handle no longer matches its slot.
 */
#include "engine/sound/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LoadSteps.h"
#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "platform/AudioOutput.h"
#include "platform/Random.h"

namespace {

constexpr int kMaxVoices = 0xFFFF;  // index 0xFFFF with generation 0xFFFF would read as -1
constexpr int kMaxSamples = 0xFFFF;
constexpr long long kMaxWaveBytes = 256ll << 20;
// A squared distance: a sound without a position competes for a buffer as if it were 0.1 units
// away.
constexpr double kNoPositionStealDistance = 0.01;

// One loaded wave and its device buffers. The arrays are indexed by buffer, with only the first
// bufferCount entries in use, and -1 in the voice fields means no voice.
struct SoundSample {
  char name[kSampleNameCapacity] = {};
  AudioBufferId buffers[kBuffersPerSample] = {};
  uint16_t bufferCount = 0;
  // Set at the buffer limit or after the device refuses a copy, so a refusal is not tried again.
  uint16_t noMoreDuplicates = 0;
  uint16_t looped = 0;
  uint16_t index = 0;
  // Set when a buffer is started and cleared when it is stopped or found finished. The device
  // itself is asked separately, because a one-shot buffer ends on its own.
  uint16_t playing[kBuffersPerSample] = {};
  int32_t lastVolume[kBuffersPerSample] = {kNotSent, kNotSent, kNotSent};
  int32_t lastPan[kBuffersPerSample] = {kNotSent, kNotSent, kNotSent};
  int32_t lastFrequency[kBuffersPerSample] = {kNotSent, kNotSent, kNotSent};
  uint32_t dataSize = 0;
  uint32_t frequency = kDefaultSampleRate;
  double baseVolume = 0.0;
  // Reduced by the pass time in UpdateSound; the sample is updated once it reaches 0 or less.
  double countdown = 0.0;
  double interval = 0.0;
  double referenceDistance = 0.0;
  int voiceHead = -1;                                   // looped samples
  int voiceOnBuffer[kBuffersPerSample] = {-1, -1, -1};  // ordinary samples
};

// One play of a sample. The slot is reused after release, next and prev link looped voices only,
// and startPending marks an ordinary voice whose buffer has not been started yet.
struct Voice {
  Vec3 position = kZeroVector;
  Vec3 velocity = kZeroVector;
  uint16_t hasPosition = 0;
  uint16_t hasVelocity = 0;
  Vec3 offset = kZeroVector;
  double distanceSq = kFarAway;
  uint16_t listener = 0;
  double volume = 0.0;
  double frequency = 0.0;
  int next = -1;
  int prev = -1;
  int sample = -1;
  uint16_t index = 0;
  uint16_t generation = 0;
  uint16_t startPending = 0;
  bool inUse = false;
};

struct Listener {
  Vec3 position = kZeroVector;
  Vec3 velocity = kZeroVector;
  Vec3 forward = kUnitZ;
  int enabled = 0;
};

AudioDevice* gDevice = nullptr;
bool gOwnsOutput = false;
std::vector<std::unique_ptr<SoundSample>> gSamples;
std::vector<Voice> gVoices;
std::vector<int> gFreeVoices;
Listener gListener;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Generation 2 in slot 5 gives 0x00020005.
VoiceHandle HandleOf(const Voice& v) {
  return static_cast<VoiceHandle>((uint32_t(v.generation) << 16) | v.index);
}

// A released slot or a different generation gives null, which is how the public functions ignore
// stale handles. The pointer is valid only until the pool grows.
Voice* Lookup(VoiceHandle handle) {
  uint32_t h = static_cast<uint32_t>(handle);
  uint32_t index = h & 0xFFFF;
  if (handle == kNoVoice || index >= gVoices.size()) return nullptr;
  Voice& v = gVoices[index];
  return v.inUse && v.generation == (h >> 16) ? &v : nullptr;
}

// Returns a slot index, or -1 when the pool is full. Growing the pool can move it, so references
// to voices must be taken after this call.
int TakeVoice() {
  int index;
  if (!gFreeVoices.empty()) {
    index = gFreeVoices.back();
    gFreeVoices.pop_back();
    // The generation has to survive the reset of the slot. It rises on release and again here, so
    // a slot first used with generation 0 comes back with 2.
    uint16_t generation = uint16_t(gVoices[index].generation + 1);
    gVoices[index] = Voice();
    gVoices[index].generation = generation;
  } else {
    if (gVoices.size() >= size_t(kMaxVoices)) return -1;
    index = int(gVoices.size());
    gVoices.emplace_back();
  }
  Voice& v = gVoices[index];
  v.index = uint16_t(index);
  v.inUse = true;
  return index;
}

// Leaves the sample's side alone: the caller must also unlink a looped voice or clear the
// voiceOnBuffer entry, or the sample would keep pointing at a free slot.
void ReleaseVoice(int index) {
  Voice& v = gVoices[index];
  v.inUse = false;
  v.generation = uint16_t(v.generation + 1);
  gFreeVoices.push_back(index);
}

// Without a predecessor the voice is the head, so the head moves on to its successor.
void Unlink(SoundSample& s, Voice& v) {
  if (v.prev >= 0) gVoices[v.prev].next = v.next;
  else if (s.voiceHead == v.index) s.voiceHead = v.next;
  if (v.next >= 0) gVoices[v.next].prev = v.prev;
  v.next = v.prev = -1;
}

// Replaces the parameters as a set, so a null position or velocity removes an earlier one. Volumes
// are logarithmic and therefore added: a gain of 0.5 on a sample loaded with 0.5 gives -1000 -
// 1000 = -2000, the same as a gain of 0.25.
void FillVoice(Voice& v, const SoundSample& s, double gain, double pitch, const Vec3* position,
               const Vec3* velocity) {
  v.hasPosition = position != nullptr;
  if (position) v.position = *position;
  v.hasVelocity = velocity != nullptr;
  if (velocity) v.velocity = *velocity;
  v.volume = GainToVolume(gain) + s.baseVolume;
  v.frequency = pitch * s.frequency;
  v.sample = s.index;
}

void RefreshDistance(Voice& v) {
  if (!gListener.enabled) return;
  // Without a position the voice counts as being at the listener: no attenuation, and first in the
  // ranking of looped voices.
  if (!v.hasPosition) {
    v.offset = kZeroVector;
    v.distanceSq = 0.0;
    return;
  }
  v.offset = Sub(v.position, gListener.position);
  double d2 = DotProduct(v.offset, v.offset);
  // NaN fails the comparison and so becomes kFarAway as well, which keeps the distance sort well
  // ordered.
  v.distanceSq = d2 < kFarAway ? d2 : kFarAway;
}

// How far a sound counts when a new play looks for a buffer to take.
double StealDistance(bool hasPosition, const Vec3& position) {
  if (!gListener.enabled) return kFarAway;
  if (!hasPosition) return kNoPositionStealDistance;
  Vec3 d = Sub(position, gListener.position);
  double d2 = DotProduct(d, d);
  return d2 < kFarAway ? d2 : kFarAway;
}

int32_t BufferVolume(const SoundSample& s, const Voice& v) {
  double d = std::sqrt(v.distanceSq);
  double r = s.referenceDistance;
  double attenuation = 0.0;
  // Linear in distance beyond the reference: with r = 10 and d = 30 this is -1000 * 20 / 10 =
  // -2000.
  if (v.hasPosition && r > 0.0 && d > r) attenuation = -kVolumePerHalving * (d - r) / r;
  double volume = v.volume + attenuation;
  // The negated test sends NaN to silence instead of into the integer conversion.
  if (!(volume > kAudioVolumeMin)) return kAudioVolumeMin;
  if (volume >= kAudioVolumeMax) return kAudioVolumeMax;
  return int32_t(volume);
}

double DopplerFactor(const Voice& v) {
  double d = std::sqrt(v.distanceSq);
  // At distance 0 there is no direction to measure the closing speed along, and the division below
  // would fail.
  if (!v.hasVelocity || d == 0.0) return 1.0;
  Vec3 relative = Sub(v.velocity, gListener.velocity);
  // The offset points from the listener to the sound, so an approaching sound has a negative
  // product and a factor above 1: closing at 33 gives 1 + 33 / 330 = 1.1.
  double factor = 1.0 - DotProduct(v.offset, relative) / d / kSpeedOfSound;
  // A camera cut can make the closing speed huge for one pass.
  if (!std::isfinite(factor)) return 1.0;
  return std::clamp(factor, kDopplerMin, kDopplerMax);
}

int32_t BufferFrequency(const Voice& v) {
  double f = DopplerFactor(v) * v.frequency;
  // Converting a NaN or infinite value to an integer is undefined, so such a product falls back to
  // 0.
  if (!std::isfinite(f)) return 0;
  if (f >= kAudioFrequencyMax) return int32_t(kAudioFrequencyMax);
  if (f >= 0.0 && f < 1.0) return 0;  // the sample's own rate
  if (f < kAudioFrequencyMin) return int32_t(kAudioFrequencyMin);
  return int32_t(f);
}

// Sends only what changed since the last send to this buffer.
void SendParams(SoundSample& s, int k, const Voice& v) {
  AudioBufferId b = s.buffers[k];
  int32_t volume = BufferVolume(s, v);
  // Pan is the same for every voice, so it reaches a buffer only on the first send.
  int32_t pan = 0;
  int32_t frequency = BufferFrequency(v);
  if (volume != s.lastVolume[k]) {
    gDevice->SetVolume(b, volume);
    s.lastVolume[k] = volume;
  }
  if (pan != s.lastPan[k]) {
    gDevice->SetPan(b, pan);
    s.lastPan[k] = pan;
  }
  if (frequency != s.lastFrequency[k]) {
    gDevice->SetFrequency(b, uint32_t(frequency));
    s.lastFrequency[k] = frequency;
  }
}

// Adds one buffer as a copy of buffer 0, which shares the sample's wave. On success the new buffer
// is the last one, at bufferCount - 1, and PlaySample relies on that.
bool Duplicate(SoundSample& s) {
  if (s.noMoreDuplicates || s.bufferCount >= kBuffersPerSample) return false;
  AudioBufferId b = gDevice->DuplicateBuffer(s.buffers[0]);
  if (!b) {
    s.noMoreDuplicates = 1;
    return false;
  }
  int k = s.bufferCount++;
  s.buffers[k] = b;
  s.playing[k] = 0;
  s.voiceOnBuffer[k] = -1;
  // Forces the first SendParams to set volume, pan and frequency, whatever the copy started with.
  s.lastVolume[k] = s.lastPan[k] = s.lastFrequency[k] = kNotSent;
  if (s.bufferCount == kBuffersPerSample) s.noMoreDuplicates = 1;
  return true;
}

// Retires finished voices first, then refreshes the remaining ones and starts those that are
// pending.
void UpdateOrdinary(SoundSample& s) {
  for (int k = 0; k < s.bufferCount; ++k) {
    int vi = s.voiceOnBuffer[k];
    // A taken-over buffer still has playing set from its former voice. Without the startPending
    // test the new voice could be retired here before it was ever heard.
    if (s.playing[k] && vi >= 0 && !gVoices[vi].startPending && !gDevice->IsPlaying(s.buffers[k])) {
      s.playing[k] = 0;
      ReleaseVoice(vi);
      s.voiceOnBuffer[k] = -1;
    }
  }
  for (int k = 0; k < s.bufferCount; ++k) {
    int vi = s.voiceOnBuffer[k];
    if (vi < 0) continue;
    Voice& v = gVoices[vi];
    AudioBufferId b = s.buffers[k];
    // The buffer may still carry the sound it was taken from; stopping it first keeps that sound
    // from being heard with the new voice's volume and pitch.
    if (v.startPending && gDevice->IsPlaying(b)) gDevice->Stop(b);
    RefreshDistance(v);
    SendParams(s, k, v);
    if (v.startPending) {
      v.startPending = 0;
      gDevice->SetPlayCursor(b, 0);
      gDevice->Play(b, false);
      s.playing[k] = 1;
    }
  }
}

// Hands the buffers to the nearest voices anew at each update: buffer k carries the k-th nearest.
// With five emitters and three buffers, the two farthest stay silent but remain in the list and
// return when they come closer.
void UpdateLooped(SoundSample& s) {
  static std::vector<int> voices;  // kept between calls: no allocation per pass
  voices.clear();
  for (int vi = s.voiceHead; vi >= 0; vi = gVoices[vi].next) voices.push_back(vi);
  int n = std::min<int>(int(voices.size()), kBuffersPerSample);
  // Buffers are added only when enough voices exist to need them. The loop also ends when a copy
  // is refused, and then fewer voices are heard.
  while (s.bufferCount < n && Duplicate(s)) {
  }
  for (int vi : voices) RefreshDistance(gVoices[vi]);
  // Stable, so voices at equal distances keep their list order and do not trade buffers from one
  // update to the next.
  std::stable_sort(voices.begin(), voices.end(),
                   [](int a, int b) { return gVoices[a].distanceSq < gVoices[b].distanceSq; });
  int heard = std::min<int>(n, s.bufferCount);
  for (int k = 0; k < heard; ++k) {
    SendParams(s, k, gVoices[voices[k]]);
    // A running loop is not restarted when another voice takes over its buffer; only its
    // parameters change.
    if (!s.playing[k]) {
      gDevice->SetPlayCursor(s.buffers[k], 0);
      gDevice->Play(s.buffers[k], true);
      s.playing[k] = 1;
    }
  }
  // With no voices left, heard is 0 and the buffers still playing are stopped here.
  for (int k = heard; k < s.bufferCount; ++k) {
    if (s.playing[k]) {
      gDevice->Stop(s.buffers[k]);
      s.playing[k] = 0;
    }
  }
}

int BufferOfVoice(const SoundSample& s, int vi) {
  for (int k = 0; k < s.bufferCount; ++k)
    if (s.voiceOnBuffer[k] == vi) return k;
  return -1;
}

}  // namespace

double GainToVolume(double gain) {
  if (!(gain > 0.0)) return kAudioVolumeMin;
  if (gain > 1.0) gain = 1.0;
  return std::max(kVolumePerHalving * std::log2(gain), double(kAudioVolumeMin));
}

int InitSound(WindowHandle window) {
  if (gDevice) return 1;
  gDevice = OpenAudioOutput();
  gOwnsOutput = true;
  std::string line = std::string("Sound device: ") + gDevice->Name();
  Log(line.c_str());
  return 1;
}

int InitSoundOnDevice(AudioDevice* device) {
  // The old samples' buffers belong to the old device and must be released on it before the
  // pointer changes.
  if (gDevice) ShutdownSound();
  gDevice = device;
  gOwnsOutput = false;
  return device ? 1 : 0;
}

bool SoundDeviceOpen() { return gDevice != nullptr; }

// Voice generations start over afterwards, so neither handles nor sample indexes may be kept
// across this call. Buffers go before the output that holds them is closed.
void ShutdownSound() {
  if (gDevice) {
    for (auto& s : gSamples) {
      for (int k = 0; k < s->bufferCount; ++k) {
        gDevice->Stop(s->buffers[k]);
        gDevice->ReleaseBuffer(s->buffers[k]);
      }
    }
  }
  gSamples.clear();
  gVoices.clear();
  gFreeVoices.clear();
  if (gDevice && gOwnsOutput) CloseAudioOutput();
  gDevice = nullptr;
  gOwnsOutput = false;
}

void SetListener(int listener, int enabled, const Vec3& position, const Angles& orientation,
                 const Vec3& velocity) {
  if (listener != 0) return;
  gListener.enabled = enabled;
  // The last position stays in place. While disabled, UpdateSound does nothing, so buffers already
  // playing carry on with their last parameters.
  if (!enabled) return;
  gListener.position = position;
  gListener.velocity = velocity;
  Transform r;
  OrientationFromAngles(&orientation, &r);
  RotateVector(&r, &kUnitZ, &gListener.forward);
}

int ParseWave(const uint8_t* bytes, size_t size, WaveFormat* format, size_t* dataStart,
              size_t* dataSize) {
  return ParseWaveBytes(bytes, size, format, dataStart, dataSize);
}

int LoadSample(const char* path, double referenceDistance, double gain, int looped,
               double updateRate) {
  // Counted before the checks, so a failed load advances the count as well.
  ++gLoadStepCount;
  if (!gDevice || !path || gSamples.size() >= size_t(kMaxSamples)) return -1;
  VFILE* f = vopen(path, "rb");
  if (!f) return -1;
  vseek(f, 0, 2);
  long long size = vtell(f);
  vseek(f, 0, 0);
  std::vector<uint8_t> bytes;
  // Rejects an empty file, a failed size query and an oversized file before memory is reserved.
  bool read = size > 0 && size <= kMaxWaveBytes;
  if (read) {
    bytes.resize(size_t(size));
    read = vread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  vclose(f);
  WaveFormat fmt;
  size_t start = 0, length = 0;
  if (!read || !ParseWave(bytes.data(), bytes.size(), &fmt, &start, &length)) return -1;
  AudioFormat format{fmt.channels, fmt.bitsPerSample, fmt.samplesPerSec};
  AudioBufferId buffer = gDevice->CreateBuffer(format, bytes.data() + start, uint32_t(length));
  if (!buffer) return -1;

  auto s = std::make_unique<SoundSample>();
  std::snprintf(s->name, sizeof s->name, "%s", path);
  s->buffers[0] = buffer;
  s->bufferCount = 1;
  s->looped = looped ? 1 : 0;
  s->index = uint16_t(gSamples.size());
  s->dataSize = uint32_t(length);
  uint32_t frequency = gDevice->GetFrequency(buffer);
  s->frequency = frequency ? frequency : kDefaultSampleRate;
  s->baseVolume = GainToVolume(gain);
  s->referenceDistance = referenceDistance;
  // A rate of 20 gives an interval of 0.05; a rate of 0 gives interval 0, which makes the sample
  // due on every pass.
  s->interval = updateRate > 0.0 ? 1.0 / updateRate : 0.0;
  // Starting at a random share of the interval spreads samples with equal rates over different
  // passes.
  s->countdown = s->interval * Rand() / 32768.0;
  gSamples.push_back(std::move(s));
  return int(gSamples.size()) - 1;
}

int SampleCount() { return int(gSamples.size()); }

// An ordinary play tries a buffer without a voice, then a new copy, then the buffer whose sound
// matters least.
VoiceHandle PlaySample(int sample, double gain, double pitch, const Vec3* position,
                       const Vec3* velocity) {
  if (!gDevice || sample < 0 || sample >= int(gSamples.size())) return kNoVoice;
  SoundSample& s = *gSamples[sample];
  if (s.looped) {
    int vi = TakeVoice();
    if (vi < 0) return kNoVoice;
    Voice& v = gVoices[vi];
    FillVoice(v, s, gain, pitch, position, velocity);
    // The new voice goes to the head of the list; TakeVoice has already left its prev at -1.
    v.next = s.voiceHead;
    if (s.voiceHead >= 0) gVoices[s.voiceHead].prev = vi;
    s.voiceHead = vi;
    return HandleOf(v);
  }

  int k = -1;
  // A finished sound keeps its buffer until UpdateOrdinary or PollVoice retires its voice.
  for (int i = 0; i < s.bufferCount && k < 0; ++i)
    if (s.voiceOnBuffer[i] < 0) k = i;
  if (k < 0 && Duplicate(s)) k = s.bufferCount - 1;
  if (k < 0) {
    double farthest = -1.0;
    for (int i = 0; i < s.bufferCount; ++i) {
      const Voice& old = gVoices[s.voiceOnBuffer[i]];
      double d2 = StealDistance(old.hasPosition, old.position);
      uint32_t cursor = gDevice->GetPlayCursor(s.buffers[i]);
      double left = double(s.dataSize) - double(cursor);
      // The squared distance is divided by the share still to play, so a sound near its end is
      // given up sooner. At 100 with 250 of 1000 bytes left it scores 400, as if twice as far
      // away; with nothing left it scores kFarAway.
      double distance = left > 0.0 ? d2 * s.dataSize / left : kFarAway;
      if (distance > farthest) {
        farthest = distance;
        k = i;
      }
    }
    double own = StealDistance(position != nullptr, position ? *position : kZeroVector);
    // A newcomer farther away than the best candidate is refused; on a tie it takes the buffer.
    if (k < 0 || own > farthest) return kNoVoice;
  }
  // Released before TakeVoice, so the slot is available even when the pool is full, and the former
  // voice's handle goes stale.
  if (s.voiceOnBuffer[k] >= 0) {
    ReleaseVoice(s.voiceOnBuffer[k]);
    s.voiceOnBuffer[k] = -1;
  }
  int vi = TakeVoice();
  if (vi < 0) return kNoVoice;
  Voice& v = gVoices[vi];
  FillVoice(v, s, gain, pitch, position, velocity);
  v.startPending = 1;
  s.voiceOnBuffer[k] = vi;
  // Makes the sample due on the next pass, so the start does not wait for the rest of its
  // interval.
  s.countdown = 0.0;
  return HandleOf(v);
}

void UpdateVoice(VoiceHandle handle, double gain, double pitch, const Vec3* position,
                 const Vec3* velocity) {
  Voice* v = Lookup(handle);
  if (!v) return;
  FillVoice(*v, *gSamples[v->sample], gain, pitch, position, velocity);
}

void StopVoice(VoiceHandle handle) {
  Voice* v = Lookup(handle);
  if (!v) return;
  SoundSample& s = *gSamples[v->sample];
  // A looped voice is only unlinked; its buffer is stopped or passed to another voice at the
  // sample's next update. An ordinary voice's buffer stops at once.
  if (s.looped) {
    Unlink(s, *v);
  } else {
    int k = BufferOfVoice(s, v->index);
    if (k >= 0) {
      gDevice->Stop(s.buffers[k]);
      s.playing[k] = 0;
      s.voiceOnBuffer[k] = -1;
    }
  }
  ReleaseVoice(v->index);
}

bool IsVoiceAlive(VoiceHandle handle) { return Lookup(handle) != nullptr; }

void RefreshVoice(VoiceHandle handle) {
  if (Voice* v = Lookup(handle)) gSamples[v->sample]->countdown = 0.0;
}

void PollVoice(VoiceHandle handle) {
  Voice* v = Lookup(handle);
  // A pending voice has not started, so its silent buffer would look like a finished one.
  if (!v || v->startPending) return;
  SoundSample& s = *gSamples[v->sample];
  if (s.looped) return;
  int k = BufferOfVoice(s, v->index);
  if (k < 0 || !s.playing[k] || gDevice->IsPlaying(s.buffers[k])) return;
  s.playing[k] = 0;
  s.voiceOnBuffer[k] = -1;
  ReleaseVoice(v->index);
}

void UpdateSound(double dt) {
  if (!gListener.enabled || !gDevice) return;
  for (auto& sp : gSamples) {
    SoundSample& s = *sp;
    s.countdown -= dt;
    if (s.countdown > 0.0) continue;
    // Carries the overshoot into the next interval: with interval 0.1, a countdown of -0.02
    // becomes 0.08. After a long pass the limit at 0 drops the missed updates instead of catching
    // up on them.
    s.countdown = std::max(s.countdown + s.interval, 0.0);
    if (s.looped) UpdateLooped(s);
    else UpdateOrdinary(s);
  }
}
