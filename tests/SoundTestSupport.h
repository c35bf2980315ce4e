/*
 * Provides a fake sound device and a sine wave builder for tests of the sound engine. The engine
 * calls the fake through the AudioDevice interface, and each call updates a record of the buffer
 * it names. Tests then read those records, or change them to imitate what real playback would do.
 * No time passes in the fake: a play goes on until it is stopped or a test finishes it.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "tests/TestSupport.h"
#include "tools/WavWriter.h"

// A sound device that plays nothing and records what the engine asks of it.
// A test ends a one-shot play with Finish and places cursors by hand.
class RecordingAudioDevice : public AudioDevice {
 public:
  struct Buffer {
    AudioFormat format;
    uint32_t bytes = 0;
    AudioBufferId root = 0;  // the loaded buffer a duplicate shares data with
    bool released = false;
    bool playing = false;
    bool looping = false;
    int plays = 0;
    int stops = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    uint32_t cursor = 0;
    int volumeSends = 0;
    int panSends = 0;
    int frequencySends = 0;
  };

  const char* Name() const override { return "recording double"; }
  AudioBufferId CreateBuffer(const AudioFormat& format, const void*, uint32_t bytes) override {
    Buffer b;
    b.format = format;
    b.bytes = bytes;
    buffers.push_back(b);
    // The root can be set only after the push, when the size is the new buffer's id. Ids are index
    // plus 1, which leaves 0 free to mean no buffer.
    buffers.back().root = AudioBufferId(buffers.size());
    return AudioBufferId(buffers.size());
  }
  AudioBufferId DuplicateBuffer(AudioBufferId source) override {
    if (refuseDuplicates || !Valid(source)) return 0;
    Buffer b;
    b.format = buffers[source - 1].format;
    b.bytes = buffers[source - 1].bytes;
    // Copying the root rather than the source id keeps a duplicate of a duplicate tied to the
    // loaded buffer. Volume, pan, frequency and the counters start at their defaults and are not
    // taken from the source.
    b.root = buffers[source - 1].root;
    buffers.push_back(b);
    return AudioBufferId(buffers.size());
  }
  void ReleaseBuffer(AudioBufferId id) override {
    // The entry is only marked, never erased, because erasing would shift the ids after it. A
    // buffer released without a Stop still counts as playing.
    if (Valid(id)) buffers[id - 1].released = true;
  }
  bool Play(AudioBufferId id, bool looping) override {
    if (!Valid(id)) return false;
    At(id).playing = true;
    At(id).looping = looping;
    // Counts each request, also one for a buffer that is already playing. The cursor stays where
    // it was.
    ++At(id).plays;
    return true;
  }
  void Stop(AudioBufferId id) override {
    if (!Valid(id)) return;
    At(id).playing = false;
    ++At(id).stops;
  }
  bool IsPlaying(AudioBufferId id) override { return Valid(id) && At(id).playing; }
  void SetVolume(AudioBufferId id, int32_t v) override {
    if (!Valid(id)) return;
    At(id).volume = v;
    ++At(id).volumeSends;
  }
  void SetPan(AudioBufferId id, int32_t p) override {
    if (!Valid(id)) return;
    At(id).pan = p;
    ++At(id).panSends;
  }
  void SetFrequency(AudioBufferId id, uint32_t hz) override {
    if (!Valid(id)) return;
    At(id).frequency = hz;
    ++At(id).frequencySends;
  }
  uint32_t GetFrequency(AudioBufferId id) override {
    return Valid(id) ? At(id).format.sampleRate : 0;
  }
  uint32_t GetPlayCursor(AudioBufferId id) override { return Valid(id) ? At(id).cursor : 0; }
  void SetPlayCursor(AudioBufferId id, uint32_t c) override {
    if (Valid(id)) At(id).cursor = c;
  }

  bool Valid(AudioBufferId id) const { return id >= 1 && id <= buffers.size(); }
  // There is no range check, so the id must be valid. Adding a buffer can move the vector's
  // storage, so don't keep the reference across a create or duplicate.
  Buffer& At(AudioBufferId id) { return buffers[id - 1]; }
  // A one-shot play reaches its end.
  void Finish(AudioBufferId id) {
    At(id).playing = false;
    At(id).cursor = 0;
  }
  // The buffers of one loaded sample (its own and its duplicates) that play.
  std::vector<AudioBufferId> PlayingOf(AudioBufferId root) const {
    std::vector<AudioBufferId> out;
    for (size_t i = 0; i < buffers.size(); ++i)
      if (buffers[i].root == root && buffers[i].playing) out.push_back(AudioBufferId(i + 1));
    return out;
  }
  int PlayingCount() const {
    int n = 0;
    for (const Buffer& b : buffers) n += b.playing ? 1 : 0;
    return n;
  }

  std::vector<Buffer> buffers;
  // Set by a test to make each duplicate request fail with 0, as a device that has run out of
  // buffers would.
  bool refuseDuplicates = false;
};

// A mono 16-bit wave of a sine (amplitude 0 gives silence).
inline std::string ToneWav(double seconds, double hz, double amplitude, uint32_t rate = 22050) {
  // The length is rounded to whole samples: 0.05 s at 22050 Hz is 1102.5, which becomes 1103.
  std::vector<float> s(size_t(std::lround(seconds * rate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = float(amplitude * std::sin(6.283185307179586 * hz * double(i) / rate));
  return BuildWav(1, 16, rate, s);
}
