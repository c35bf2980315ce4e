/*
 * Tests the sound engine on a recording device that keeps what was sent to each buffer, and then
 * the wave parser on files built in memory. PlaySample hands out a voice, but the buffer is
 * started and changed by a later UpdateSound, so most tests play, run a pass and then read the
 * device. A sample has at most three buffers, and much of the checking concerns which voices get
 * them. The engine is global, so the fixture starts and shuts it down around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/LoadSteps.h"
#include "engine/sound/SoundEngine.h"
#include "tests/SoundTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Angles kLevel = {0.0, 0.0, 0.0};

class SoundEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSoundOnDevice(&device_);
    SetListener(0, 1, kZeroVector, kLevel, kZeroVector);
  }
  void TearDown() override { ShutdownSound(); }

  // A 22050 Hz sample of 1000 frames.
  int Load(double referenceDistance = 10.0, double gain = 1.0, int looped = 0,
           double updateRate = 0.0) {
    // The counter gives each load a file of its own. The file is written with a forward slash and
    // loaded with a backslash, so the loader has to accept the latter.
    std::string name = "s" + std::to_string(loaded_++) + ".wav";
    WriteTestFile("sounds/" + name, ToneWav(1000.0 / 22050, 440.0, 0.5));
    return LoadSample(("sounds\\" + name).c_str(), referenceDistance, gain, looped, updateRate);
  }
  // Points on the z axis through the listener: the distance is simply z, and pan stays 0.
  static Vec3 At(double z) { return {0.0, 0.0, z}; }
  ScopedTempDir dir_;
  RecordingAudioDevice device_;
  int loaded_ = 0;
};

// Three one-shot plays at 10, 20 and 30 m take the three buffers. A fourth at 40 m is refused, one
// at 25 m takes the buffer of the 30 m sound, and a tie at 30 m also goes to the newcomer. With
// 1900 of 2000 bytes played, the sound at 10 m is given up before the one at 30 m.
TEST_F(SoundEngine, FourthPlayStealsOnlyFromAFartherOrNearlyFinishedSound) {
  struct Case {
    const char* name;
    double newDistance;
    uint32_t cursorOfNearest;  // bytes played of the nearest sound (2000 in all)
    int stolen;                // index of the play that loses its buffer, -1 none
  } cases[] = {
      {"all three nearer", 40.0, 0, -1},
      {"farther one is cut", 25.0, 0, 2},
      {"nearly finished near one counts far", 25.0, 1900, 0},
      {"equal distance steals", 30.0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs buffer ids that start at 1 again. The engine is shut down before the device
    // it points to is overwritten.
    ShutdownSound();
    device_ = RecordingAudioDevice();
    InitSoundOnDevice(&device_);
    SetListener(0, 1, kZeroVector, kLevel, kZeroVector);
    int s = Load();
    Vec3 p[3] = {At(10), At(20), At(30)};
    VoiceHandle h[3];
    for (int i = 0; i < 3; ++i) h[i] = PlaySample(s, 1.0, 1.0, &p[i], nullptr);
    UpdateSound(1.0 / 30);
    ASSERT_EQ(device_.buffers.size(), 3u);
    device_.At(1).cursor = c.cursorOfNearest;
    Vec3 q = At(c.newDistance);
    VoiceHandle fourth = PlaySample(s, 1.0, 1.0, &q, nullptr);
    if (c.stolen < 0) {
      EXPECT_EQ(fourth, kNoVoice);
      for (VoiceHandle v : h) EXPECT_TRUE(IsVoiceAlive(v));
      continue;
    }
    ASSERT_NE(fourth, kNoVoice);
    EXPECT_TRUE(IsVoiceAlive(fourth));
    // The victim's handle is dead as soon as PlaySample returns, before any pass has run.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsVoiceAlive(h[i]), i != c.stolen) << i;
    // The count is read before the pass because the taken buffer is started again only in
    // UpdateSound. Its single stop shows that the old sound was cut, not carried on from its
    // cursor.
    int playsBefore = device_.At(AudioBufferId(c.stolen + 1)).plays;
    UpdateSound(1.0 / 30);
    EXPECT_EQ(device_.At(AudioBufferId(c.stolen + 1)).plays, playsBefore + 1);
    EXPECT_EQ(device_.At(AudioBufferId(c.stolen + 1)).stops, 1) << "restarted from the top";
  }
}

// The low 16 bits of a handle give the voice record and the high 16 bits its generation. Reuse
// changes the generation, so an old handle no longer matches and stopping it cannot hit the new
// voice.
TEST_F(SoundEngine, HandlesGoStaleWhenTheirVoiceRecordIsReused) {
  int s = Load(10.0, 1.0, 1);
  VoiceHandle first = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  StopVoice(first);
  VoiceHandle second = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  EXPECT_EQ(second & 0xFFFF, first & 0xFFFF) << "the record is reused";
  EXPECT_FALSE(IsVoiceAlive(first));
  EXPECT_TRUE(IsVoiceAlive(second));
  StopVoice(first);  // stale: ignored
  EXPECT_TRUE(IsVoiceAlive(second));
  EXPECT_FALSE(IsVoiceAlive(kNoVoice));

  // Generations run past 32767 without turning a handle into "none".
  VoiceHandle h = second;
  // From generation 32768 on, the top bit of a 32-bit handle is set and a signed reading is
  // negative. The cast keeps the shift free of sign bits, and a test for "none" by sign alone
  // would reject these live handles.
  while ((uint32_t(h) >> 16) < 40000) {
    StopVoice(h);
    h = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  }
  EXPECT_EQ(uint32_t(h) >> 16, 40000u);
  EXPECT_TRUE(IsVoiceAlive(h));
}

// The expected values fit 1000 * log2(gain), with both gains multiplied: 0.5 * 0.5 gives -2000.
// Distance takes off 1000 for each further reference distance, so 30 m at a reference of 10 gives
// -(30 / 10 - 1) * 1000 = -2000. The result is held to -10000..0. NaN, zero or negative gain gives
// the lowest volume, and a reference distance of 0 or less turns the falloff off.
TEST_F(SoundEngine, VolumeFollowsGainAndDistance) {
  struct Case {
    const char* name;
    double sampleGain, gain, referenceDistance, distance;  // distance < 0: no position
    int32_t volume;
  } cases[] = {
      {"full", 1.0, 1.0, 10.0, -1.0, 0},
      {"half gain", 1.0, 0.5, 10.0, -1.0, -1000},
      {"quarter gain in the list", 0.25, 1.0, 10.0, -1.0, -2000},
      {"gains add", 0.5, 0.5, 10.0, -1.0, -2000},
      {"at the reference distance", 1.0, 1.0, 10.0, 10.0, 0},
      {"three reference distances", 1.0, 1.0, 10.0, 30.0, -2000},
      {"inside the reference distance", 1.0, 1.0, 10.0, 3.0, 0},
      {"very far", 1.0, 1.0, 10.0, 1e6, -10000},
      {"gain 0", 1.0, 0.0, 10.0, -1.0, -10000},
      {"negative gain", 1.0, -1.0, 10.0, -1.0, -10000},
      {"NaN gain", 1.0, kNaN, 10.0, -1.0, -10000},
      {"gain above 1", 1.0, 4.0, 10.0, -1.0, 0},
      {"NaN gain in the list", kNaN, 1.0, 10.0, -1.0, -10000},
      {"reference distance 0", 1.0, 1.0, 0.0, 100.0, 0},
      {"negative reference distance", 1.0, 1.0, -5.0, 100.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = Load(c.referenceDistance, c.sampleGain);
    Vec3 p = At(c.distance);
    VoiceHandle h = PlaySample(s, c.gain, 1.0, c.distance < 0 ? nullptr : &p, nullptr);
    ASSERT_NE(h, kNoVoice);
    UpdateSound(1.0 / 30);
    // Each case loads a new sample, so the newest buffer is the one under test.
    EXPECT_EQ(device_.buffers.back().volume, c.volume);
    EXPECT_EQ(device_.buffers.back().pan, 0);
    StopVoice(h);
  }
}

// The rows fit a factor of 1 + approach speed / 330: at 33 m/s, 22050 * 1.1 = 24255 and 22050 *
// 0.9 = 19845. It is held to 0.5..2, which gives 11025 and 44100 when the camera jumps. The pitch
// is multiplied in and the result kept within the device's limits: 0.001 would give about 22 Hz.
// Pitch 0 sends frequency 0, with no shift applied.
TEST_F(SoundEngine, DopplerShiftIsClampedAndFrequencyStaysInRange) {
  struct Case {
    const char* name;
    double pitch;
    Vec3 sourceVelocity, listenerVelocity;
    uint32_t frequency;
  } cases[] = {
      {"approaching at 33 m/s", 1.0, {0, 0, -33}, {0, 0, 0}, 24255},
      {"receding at 33 m/s", 1.0, {0, 0, 33}, {0, 0, 0}, 19845},
      {"listener approaching", 1.0, {0, 0, 0}, {0, 0, 33}, 24255},
      {"camera cut towards", 1.0, {0, 0, -1e6}, {0, 0, 0}, 44100},
      {"camera cut away", 1.0, {0, 0, 1e6}, {0, 0, 0}, 11025},
      {"pitch 0 plays the own rate", 0.0, {0, 0, -33}, {0, 0, 0}, 0},
      {"tiny pitch stays above the minimum", 0.001, {0, 0, 0}, {0, 0, 0}, kAudioFrequencyMin},
      {"huge pitch stays below the maximum", 10.0, {0, 0, 0}, {0, 0, 0}, kAudioFrequencyMax},
  };
  int s = Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetListener(0, 1, kZeroVector, kLevel, c.listenerVelocity);
    Vec3 p = At(100.0);
    VoiceHandle h = PlaySample(s, 1.0, c.pitch, &p, &c.sourceVelocity);
    UpdateSound(1.0 / 30);
    EXPECT_EQ(device_.At(1).frequency, c.frequency);
    StopVoice(h);
  }
}

// Looped plays beyond three are not refused as one-shots are. They stay alive without a buffer,
// and each pass gives the buffers to the nearest ones, here in order of distance.
TEST_F(SoundEngine, LoopedSampleIsHeardFromItsThreeNearestEmitters) {
  int s = Load(10.0, 1.0, 1);
  const double distances[5] = {50, 10, 40, 20, 30};
  VoiceHandle h[5];
  for (int i = 0; i < 5; ++i) {
    Vec3 p = At(distances[i]);
    h[i] = PlaySample(s, 1.0, 1.0, &p, nullptr);
  }
  UpdateSound(1.0 / 30);
  ASSERT_EQ(device_.buffers.size(), 3u);
  auto volumes = [&] {
    std::vector<int32_t> v;
    for (auto& b : device_.buffers) {
      EXPECT_TRUE(b.playing && b.looping);
      v.push_back(b.volume);
    }
    return v;
  };
  EXPECT_EQ(volumes(), (std::vector<int32_t>{0, -1000, -2000}));  // 10, 20 and 30 m

  StopVoice(h[1]);  // the nearest goes; the one at 40 m is heard now
  UpdateSound(1.0 / 30);
  EXPECT_EQ(volumes(), (std::vector<int32_t>{-1000, -2000, -3000}));

  // Takes away the emitters at 50 and 40 m. Only those at 20 and 30 m remain, so the third buffer
  // has to fall silent.
  StopVoice(h[0]);
  StopVoice(h[2]);
  UpdateSound(1.0 / 30);
  EXPECT_TRUE(device_.buffers[0].playing);
  EXPECT_TRUE(device_.buffers[1].playing);
  EXPECT_FALSE(device_.buffers[2].playing);
}

TEST_F(SoundEngine, ValuesAreSentOnlyWhenTheyChange) {
  // Update rate 0 recomputes the values at each pass, so an unchanged send count means that equal
  // values were held back, not that the pass was skipped.
  int s = Load(10.0, 1.0, 0, 0.0);
  Vec3 p = At(20.0);
  VoiceHandle h = PlaySample(s, 1.0, 1.0, &p, nullptr);
  UpdateSound(1.0 / 30);
  auto& b = device_.At(1);
  EXPECT_EQ(b.volumeSends, 1);
  EXPECT_EQ(b.panSends, 1);
  EXPECT_EQ(b.frequencySends, 1);
  UpdateVoice(h, 1.0, 1.0, &p, nullptr);
  UpdateSound(1.0 / 30);
  EXPECT_EQ(b.volumeSends, 1);
  Vec3 q = At(40.0);
  UpdateVoice(h, 1.0, 1.0, &q, nullptr);
  UpdateSound(1.0 / 30);
  EXPECT_EQ(b.volumeSends, 2);
  EXPECT_EQ(b.volume, -3000);
  EXPECT_EQ(b.panSends, 1);
  EXPECT_EQ(b.frequencySends, 1);
}

// At a rate of 1 per second, a pass of 1/30 s comes too early for the change, and the volume stays
// 0 until RefreshVoice forces an update. A rate of 0, below 0 or NaN means an update at each pass.
TEST_F(SoundEngine, UpdateRateDecidesWhenChangesReachTheBuffer) {
  struct Case {
    double rate;
    bool everyPass;
  } cases[] = {{0.0, true}, {-3.0, true}, {kNaN, true}, {1.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    int s = Load(10.0, 1.0, 0, c.rate);
    VoiceHandle h = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
    UpdateSound(1.0 / 30);  // a new play is updated at the next pass
    UpdateVoice(h, 0.5, 1.0, nullptr, nullptr);
    UpdateSound(1.0 / 30);
    EXPECT_EQ(device_.buffers.back().volume, c.everyPass ? -1000 : 0);
    RefreshVoice(h);
    UpdateSound(1.0 / 30);
    EXPECT_EQ(device_.buffers.back().volume, -1000);
    StopVoice(h);
  }
}

TEST_F(SoundEngine, FinishedVoicesRetireAndPollSeesTheEndAtOnce) {
  int s = Load(10.0, 1.0, 0, 1.0);
  VoiceHandle h = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  UpdateSound(1.0 / 30);
  ASSERT_TRUE(device_.At(1).playing);
  device_.Finish(1);
  UpdateSound(1.0 / 30);  // the sample's next update is about a second away
  EXPECT_TRUE(IsVoiceAlive(h));
  // PollVoice looks at the buffer at once, without waiting for the sample's update time.
  PollVoice(h);
  EXPECT_FALSE(IsVoiceAlive(h));
}

// A voice played while the listener is off is kept, not dropped, and starts with the first pass
// after it is turned on.
TEST_F(SoundEngine, NothingStartsWhileTheListenerIsDisabled) {
  int s = Load();
  SetListener(0, 0, kZeroVector, kLevel, kZeroVector);
  VoiceHandle h = PlaySample(s, 1.0, 1.0, nullptr, nullptr);
  UpdateSound(1.0 / 30);
  EXPECT_FALSE(device_.At(1).playing);
  SetListener(0, 1, kZeroVector, kLevel, kZeroVector);
  UpdateSound(1.0 / 30);
  EXPECT_TRUE(device_.At(1).playing);
  EXPECT_TRUE(IsVoiceAlive(h));
}

TEST_F(SoundEngine, LoadingFailsCleanlyAndCountsItsStep) {
  // The counter is global and other loads raise it too, so only the difference counts: three
  // failed loads, three steps.
  int steps = gLoadStepCount.load();
  EXPECT_EQ(LoadSample("sounds\\missing.wav", 10, 1, 0, 10), -1);
  // The explicit length is needed because the text holds zero bytes. The result is a proper RIFF
  // header with no chunks after it.
  WriteTestFile("sounds/bad.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
  EXPECT_EQ(LoadSample("sounds\\bad.wav", 10, 1, 0, 10), -1);
  // TearDown shuts down once more, so ShutdownSound has to accept a second call.
  ShutdownSound();
  EXPECT_EQ(Load(), -1) << "no device";
  EXPECT_EQ(gLoadStepCount.load(), steps + 3);
  EXPECT_EQ(PlaySample(0, 1.0, 1.0, nullptr, nullptr), kNoVoice);
}

// --- wave parsing -----------------------------------------------------------

std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// Low byte first, as RIFF stores its numbers.
std::string U16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
// The size is passed apart from the body so that a case can state a false one. An odd body gets a
// pad byte that the size does not count.
std::string Chunk(const std::string& id, const std::string& body, uint32_t size) {
  std::string c = id + U32(size) + body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t block = uint16_t(channels * bits / 8);
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) + U16(bits);
}
// The RIFF size counts "WAVE" and the chunks, but not the first 8 bytes. sizeDelta makes it wrong
// on purpose.
std::string Riff(const std::string& chunks, int sizeDelta = 0) {
  return "RIFF" + U32(uint32_t(4 + chunks.size() + sizeDelta)) + "WAVE" + chunks;
}

// Sizes in the file are claims to be checked against its real length. A data size of 0x7FFFFFF0 is
// cut to the 8 bytes present, and 7 bytes become 6 because a 16-bit mono frame takes 2. With the
// RIFF size lowered by 16, 44 becomes 28: "WAVE" plus the 24-byte format chunk, so the data chunk
// lies outside. Chunk size 0xFFFFFFFF, rounded up to even, would wrap to 0 in 32 bits and land on
// the format chunk; the file must be refused instead.
TEST(SoundWave, ParseWaveAcceptsOnlySoundPcmAndTrustsNoSize) {
  const std::string pcm16 = Fmt(1, 1, 22050, 16);
  const std::string data8(8, '\x10');
  struct Case {
    const char* name;
    std::string file;
    int ok;
    size_t dataSize;
  } cases[] = {
      {"16-bit mono", Riff(Chunk("fmt ", pcm16, 16) + Chunk("data", data8, 8)), 1, 8},
      {"8-bit stereo", Riff(Chunk("fmt ", Fmt(1, 2, 11025, 8), 16) + Chunk("data", data8, 8)), 1, 8},
      {"odd chunk before", Riff(Chunk("LIST", "abc", 3) + Chunk("fmt ", pcm16, 16) + Chunk("data", data8, 8)), 1, 8},
      {"extra format bytes", Riff(Chunk("fmt ", pcm16 + U16(0) + std::string(20, 'x'), 38) + Chunk("data", data8, 8)), 1, 8},
      {"14-byte format", Riff(Chunk("fmt ", pcm16.substr(0, 14), 14) + Chunk("data", data8, 8)), 0, 0},
      {"data size beyond the file", Riff(Chunk("fmt ", pcm16, 16) + Chunk("data", data8, 0x7FFFFFF0)), 1, 8},
      {"data cut to whole frames", Riff(Chunk("fmt ", pcm16, 16) + Chunk("data", std::string(7, 'a'), 7)), 1, 6},
      {"format chunk of 13 bytes", Riff(Chunk("fmt ", pcm16.substr(0, 13), 13) + Chunk("data", data8, 8)), 0, 0},
      {"format chunk cut by the file", Riff(Chunk("fmt ", pcm16.substr(0, 10), 16)), 0, 0},
      {"no data chunk", Riff(Chunk("fmt ", pcm16, 16)), 0, 0},
      {"no format chunk", Riff(Chunk("data", data8, 8)), 0, 0},
      {"float samples", Riff(Chunk("fmt ", Fmt(3, 1, 22050, 32), 16) + Chunk("data", data8, 8)), 0, 0},
      {"24-bit", Riff(Chunk("fmt ", Fmt(1, 1, 22050, 24), 16) + Chunk("data", data8, 8)), 0, 0},
      {"three channels", Riff(Chunk("fmt ", Fmt(1, 3, 22050, 16), 16) + Chunk("data", data8, 8)), 0, 0},
      {"rate 0", Riff(Chunk("fmt ", Fmt(1, 1, 0, 16), 16) + Chunk("data", data8, 8)), 0, 0},
      {"rate 500", Riff(Chunk("fmt ", Fmt(1, 1, 500, 16), 16) + Chunk("data", data8, 8)), 0, 0},
      {"chunks past the RIFF size", Riff(Chunk("fmt ", pcm16, 16) + Chunk("data", data8, 8), -16), 0, 0},
      {"huge chunk size", Riff(Chunk("JUNK", "", 0xFFFFFFFF) + Chunk("fmt ", pcm16, 16) + Chunk("data", data8, 8)), 0, 0},
      {"not a WAVE", "RIFF" + U32(4) + "AVI ", 0, 0},
      {"too short", "RIFF", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveFormat f;
    // Starting at 99 makes an output that was never written show up in the checks below.
    size_t start = 99, size = 99;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(c.file.data());
    ASSERT_EQ(ParseWave(p, c.file.size(), &f, &start, &size), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(size, c.dataSize);
    EXPECT_LE(start + size, c.file.size());
    EXPECT_EQ(f.formatTag, 1);
  }
}

}  // namespace
