#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "platform/AudioOutput.h"
#include "platform/AudioWave.h"
#include "tests/SoundTestSupport.h"

namespace {

struct Segment {
  double start, end;  // seconds
};

// Stretches of the capture louder than a threshold, in 5 ms windows.
std::vector<Segment> LoudSegments(const std::string& wav) {
  WaveFormatRecord f;
  size_t start = 0, size = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(wav.data());
  std::vector<Segment> out;
  if (!ParseWaveBytes(p, wav.size(), &f, &start, &size) || f.channels != 2) return out;
  const size_t window = f.samplesPerSec / 200;
  const size_t frames = size / 4;
  bool loud = false;
  for (size_t w = 0; w + window <= frames; w += window) {
    double sum = 0;
    for (size_t i = w; i < w + window; ++i) {
      int16_t l = int16_t(p[start + 4 * i] | p[start + 4 * i + 1] << 8);
      sum += double(l) * l;
    }
    bool now = std::sqrt(sum / window) > 1000.0;
    double t = double(w) / f.samplesPerSec;
    if (now && !loud) out.push_back({t, t});
    if (now) out.back().end = t + double(window) / f.samplesPerSec;
    loud = now;
  }
  return out;
}

// The crew's voice through the real mixer on a silent device that advances
// only when the test says so: each pass is 1/30 s of mixed sound.
TEST(SpeechCapture, UtterancesFollowOneAnotherWithTheirPause) {
  ScopedTempDir dir;
  OpenLog("test.log", "start");
  std::set<std::string> written;
  const std::pair<SpeechId, double> script[] = {
      {SpeechId::GearsUp, 0.30}, {SpeechId::GearsDown, 0.20}, {SpeechId::DoorOpen, 0.25}};
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r) {
    if (gSpeechTable[r].id < 0) continue;
    std::string lower = gSpeechTable[r].file;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!written.insert(lower).second) continue;
    double seconds = 0.01, amplitude = 0.0;
    for (auto& [id, length] : script)
      if (int(id) == gSpeechTable[r].id) seconds = length, amplitude = 0.8;
    WriteTestFile(std::string("speech/English/") + gSpeechTable[r].file,
                  ToneWav(seconds, 500.0, amplitude));
  }

  SetAudioOutputMode(AudioOutputMode::Manual);
  ASSERT_EQ(InitSound(nullptr), 1);
  SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
  gAudioMixer.Init();
  gAudioMixer.SetSpeechVolume(1.0);
  ASSERT_EQ(gAudioMixer.speech.LoadSamples("speech\\English\\"), 1);
  ASSERT_TRUE(StartAudioCapture(dir.Path() + "/capture.wav"));
  for (auto& step : script) gAudioMixer.speech.Say(step.first);
  for (int pass = 0; pass < 45; ++pass) {
    gAudioMixer.Update(1.0 / 30);
    AdvanceAudioOutput(1470);  // 1/30 s at 44100 Hz
  }
  StopAudioCapture();
  gAudioMixer.Reset();
  ShutdownSound();
  SetAudioOutputMode(AudioOutputMode::Auto);

  std::vector<Segment> seg = LoudSegments(ReadTestFile(dir.Path() + "/capture.wav"));
  ASSERT_EQ(seg.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(seg[i].end - seg[i].start, script[i].second, 0.015);
    if (i == 0) continue;
    double gap = seg[i].start - seg[i - 1].end;
    // The end is seen in the first pass after it and the 0.05 s pause runs
    // out in the second, so the silence lasts one to two passes of 1/30 s
    // (not the second the sample's own update interval would take).
    EXPECT_GE(gap, 1.0 / 30 - 0.011);  // 5 ms windows at both ends
    EXPECT_LE(gap, 2.0 / 30 + 0.011);
  }
}

}  // namespace
