/*
 * Checks the software mixer by itself first, then the audio output that is opened around it. The
 * mixer tests feed constant-valued buffers and pull frames with Mix, so levels and cursor
 * positions can be worked out exactly and no time has to pass. The output tests choose a mode and
 * an SDL driver, open the device and wait in real time for a play to end. The output and its mode
 * are shared by the whole process, so these tests close what they open and put the mode back to
 * Auto.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/AudioSoftMixer.h"
#include "platform/AudioWave.h"
#include "tests/TestSupport.h"

namespace {

constexpr uint32_t kOut = 44100;

// Packs samples low byte first, as 16-bit wave data is stored, whatever the byte order of the
// host. For example 0x1234 becomes 0x34, 0x12.
std::string Pcm16(const std::vector<int16_t>& v) {
  std::string s;
  for (int16_t x : v) {
    s.push_back(char(x & 0xFF));
    s.push_back(char((uint16_t(x) >> 8) & 0xFF));
  }
  return s;
}

// Constant-valued data, so the mixed level shows volume and pan directly.
AudioBufferId Constant(AudioSoftMixer& m, int channels, int bits, uint32_t rate, int frames,
                       float left, float right) {
  std::string data;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      float v = c == 0 ? left : right;
      // 8-bit samples are unsigned with silence at 128: 0.5 becomes 192 and -0.5 becomes 64. A
      // value of 1.0 would be 256 and wrap to 0, so callers must stay below it.
      if (bits == 8) data.push_back(char(uint8_t(std::lrint(v * 128.0f) + 128)));
      else data += Pcm16({int16_t(std::lrint(v * 32767.0f))});
    }
  }
  return m.CreateBuffer(AudioFormat{channels, bits, rate}, data.data(), uint32_t(data.size()));
}

// Mixes the given number of frames and returns the left and right level of the last one, scaled to
// -1..1. It needs at least one frame, and it moves the cursors of playing buffers on, which later
// cursor checks must count in.
std::pair<double, double> Level(AudioSoftMixer& m, uint32_t frames = 64) {
  std::vector<int16_t> out(frames * 2);
  m.Mix(out.data(), frames);
  return {out[2 * (frames - 1)] / 32767.0, out[2 * (frames - 1) + 1] / 32767.0};
}

// Volume and pan are in hundredths of a decibel. -602 is a factor of 10^(-6.02/20), about 0.5, so
// 0.5 becomes 0.25. A pan of -2000 leaves the left side alone and takes 20 dB off the right: 0.5 *
// 0.1 = 0.05.
TEST(SoundPlatform, FormatsVolumeAndPanShapeTheMix) {
  struct Case {
    const char* name;
    int channels, bits;
    float left, right;
    int32_t volume, pan;
    double outLeft, outRight;
  } cases[] = {
      {"16-bit mono", 1, 16, 0.5f, 0.5f, 0, 0, 0.5, 0.5},
      {"8-bit mono", 1, 8, 0.5f, 0.5f, 0, 0, 0.5, 0.5},
      {"16-bit stereo", 2, 16, 0.5f, -0.25f, 0, 0, 0.5, -0.25},
      {"8-bit stereo", 2, 8, -0.5f, 0.25f, 0, 0, -0.5, 0.25},
      {"minus 6 dB", 1, 16, 0.5f, 0.5f, -602, 0, 0.25, 0.25},
      {"silent", 1, 16, 0.5f, 0.5f, -10000, 0, 0.0, 0.0},
      {"hard right", 1, 16, 0.5f, 0.5f, 0, 10000, 0.0, 0.5},
      {"left by 20 dB", 1, 16, 0.5f, 0.5f, 0, -2000, 0.5, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSoftMixer m(kOut);
    // At 22050 Hz the 64 output frames read by Level use up about 32 of the 1000 source frames, so
    // the buffer is still sounding when the level is taken.
    AudioBufferId b = Constant(m, c.channels, c.bits, 22050, 1000, c.left, c.right);
    ASSERT_NE(b, 0u);
    m.SetVolume(b, c.volume);
    m.SetPan(b, c.pan);
    m.Play(b, false);
    auto [l, r] = Level(m);
    EXPECT_NEAR(l, c.outLeft, 0.01);
    EXPECT_NEAR(r, c.outRight, 0.01);
  }
}

TEST(SoundPlatform, FrequencyMovesTheCursorAndOneShotsEndAtTheirEnd) {
  AudioSoftMixer m(kOut);
  AudioBufferId b = Constant(m, 1, 16, 22050, 1000, 0.1f, 0.1f);
  int ended = 0;
  m.SetEndNotice(b, [&] { ++ended; });
  m.Play(b, false);
  m.Mix(nullptr, 1000);  // half speed: 500 frames of the buffer
  // Cursors count bytes, not frames: 500 mono 16-bit frames are 1000 bytes. At the full rate the
  // next 400 frames add 800, giving 1800.
  EXPECT_EQ(m.GetPlayCursor(b), 1000u);
  m.SetFrequency(b, 44100);
  m.Mix(nullptr, 400);
  EXPECT_EQ(m.GetPlayCursor(b), 1800u);
  EXPECT_EQ(m.GetFrequency(b), 44100u);
  m.SetFrequency(b, 0);
  EXPECT_EQ(m.GetFrequency(b), 22050u) << "0 is the own rate";
  m.SetFrequency(b, 5);
  EXPECT_EQ(m.GetFrequency(b), kAudioFrequencyMin);
  m.SetFrequency(b, 44100);
  // Only 100 frames are left at byte 1800, so 150 run past the end. The play stops, the cursor
  // returns to 0 and the end notice comes once.
  m.Mix(nullptr, 150);
  EXPECT_FALSE(m.IsPlaying(b));
  EXPECT_EQ(m.GetPlayCursor(b), 0u);
  EXPECT_EQ(ended, 1);

  m.SetPlayCursor(b, 1001);  // into the frame that holds the byte
  EXPECT_EQ(m.GetPlayCursor(b), 1000u);
  // A position past the data is held at the last whole frame: 1000 frames are 2000 bytes, so that
  // frame starts at 1998.
  m.SetPlayCursor(b, 1u << 30);
  EXPECT_EQ(m.GetPlayCursor(b), 1998u);
  m.Play(b, true);
  // The buffer still runs at 44100 Hz, so 10000 frames take the loop round about ten times.
  // Wrapping sends no end notice, so the count stays at 1.
  m.Mix(nullptr, 10000);
  EXPECT_TRUE(m.IsPlaying(b)) << "a loop runs on";
  EXPECT_EQ(ended, 1);
  m.Stop(b);
  EXPECT_FALSE(m.IsPlaying(b));
}

TEST(SoundPlatform, DuplicatesShareDataButNotCursorsOrSettings) {
  AudioSoftMixer m(kOut);
  AudioBufferId a = Constant(m, 1, 16, kOut, 1000, 0.5f, 0.5f);
  m.SetVolume(a, -602);
  AudioBufferId d = m.DuplicateBuffer(a);
  ASSERT_NE(d, 0u);
  m.ReleaseBuffer(a);  // the data lives on with the duplicate
  m.Play(d, false);
  EXPECT_NEAR(Level(m, 100).first, 0.25, 0.01) << "starts with the source's volume";
  EXPECT_EQ(m.GetPlayCursor(d), 200u);
  m.SetVolume(d, 0);
  EXPECT_NEAR(Level(m, 10).first, 0.5, 0.01);
  // A released id is harmless to ask about: it is not playing, and duplicating it gives 0, the
  // value for no buffer.
  EXPECT_FALSE(m.IsPlaying(a));
  EXPECT_EQ(m.DuplicateBuffer(a), 0u);
  // Six bytes would be exactly one frame of three 16-bit channels, so it is the channel count that
  // is refused here and not the length.
  EXPECT_EQ(m.CreateBuffer(AudioFormat{3, 16, kOut}, "abcdef", 6), 0u);
  EXPECT_EQ(m.CreateBuffer(AudioFormat{1, 16, kOut}, "a", 1), 0u) << "no whole frame";
}

TEST(SoundPlatform, CaptureWritesTheMixAsAWave) {
  ScopedTempDir dir;
  AudioSoftMixer m(kOut);
  AudioBufferId b = Constant(m, 1, 16, kOut, 5000, 0.5f, 0.5f);
  ASSERT_TRUE(m.StartCapture(dir.Path() + "/mix.wav"));
  m.Play(b, false);
  // 3000 of the 5000 frames are mixed, so the tone still sounds in the last captured frame.
  // Capture works although Mix has no output buffer to fill.
  m.Mix(nullptr, 3000);
  m.StopCapture();
  std::string wav = ReadTestFile(dir.Path() + "/mix.wav");
  WaveFormatRecord f;
  size_t start = 0, size = 0;
  ASSERT_EQ(ParseWaveBytes(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), &f, &start, &size), 1);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, kOut);
  // The capture is stereo 16-bit whatever the source was, hence 4 bytes a frame.
  EXPECT_EQ(size, 3000u * 4);
  int16_t last = int16_t(uint8_t(wav[start + size - 2]) | uint8_t(wav[start + size - 1]) << 8);
  EXPECT_NEAR(last / 32767.0, 0.5, 0.01);
}

// Gives a play up to 10 s to end.
void WaitWhilePlaying(AudioDevice* d, AudioBufferId b) {
  // The limit keeps a device that never advances from hanging the run. The caller's own IsPlaying
  // check then reports the failure.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (d->IsPlaying(b) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Without any device the stand-in still lets time pass: a play ends.
TEST(SoundPlatform, SilentDeviceAdvancesInRealTime) {
  ScopedEnv driver("SDL_AUDIODRIVER");
  for (AudioOutputMode mode : {AudioOutputMode::Silent, AudioOutputMode::Auto}) {
    if (mode == AudioOutputMode::Auto) driver.Set("kvl2-no-such-driver");
    SetAudioOutputMode(mode);
    AudioDevice* d = OpenAudioOutput();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(AudioOutputIsSilent());
    EXPECT_NE(std::string(d->Name()).find("silent"), std::string::npos) << d->Name();
    std::string data(2 * 2205, '\0');  // 0.1 s
    AudioBufferId b = d->CreateBuffer(AudioFormat{1, 16, 22050}, data.data(), uint32_t(data.size()));
    d->Play(b, false);
    WaitWhilePlaying(d, b);
    EXPECT_FALSE(d->IsPlaying(b));
    CloseAudioOutput();
  }
  SetAudioOutputMode(AudioOutputMode::Auto);
}

// SDL's dummy driver opens like a real device and runs its callback.
TEST(SoundPlatform, DummyDriverOpensAsADevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioDevice* d = OpenAudioOutput();
  EXPECT_FALSE(AudioOutputIsSilent());
  EXPECT_NE(std::string(d->Name()).find("dummy"), std::string::npos) << d->Name();
  std::string data(2 * 2205, '\0');
  AudioBufferId b = d->CreateBuffer(AudioFormat{1, 16, 22050}, data.data(), uint32_t(data.size()));
  d->Play(b, false);
  WaitWhilePlaying(d, b);
  EXPECT_FALSE(d->IsPlaying(b));
  CloseAudioOutput();
}

// A driver without any output device (ALSA on a machine without a sound
// card) gives the silent device, its reason in the name and nothing printed
// on the terminal by the sound library.
TEST(SoundPlatform, ADriverWithoutDevicesFallsSilentQuietly) {
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  testing::internal::CaptureStderr();
  AudioDevice* d = OpenAudioOutput();
  const bool silent = AudioOutputIsSilent();
  const std::string name = d->Name();
  // The output is closed before the captured text is fetched, so messages printed while closing
  // are counted too.
  CloseAudioOutput();
  const std::string printed = testing::internal::GetCapturedStderr();
  if (!silent) GTEST_SKIP() << "this machine has a sound device: " << name;
  EXPECT_EQ(printed, "");
  EXPECT_NE(name.find("silent (no audio"), std::string::npos) << name;
}

// The program's exit closes the output however many holders it has; their
// late closes do nothing, and the next open starts with no references left.
TEST(SoundPlatform, ShutdownClosesWhateverTheReferences) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  for (AudioOutputMode mode : {AudioOutputMode::Silent, AudioOutputMode::Auto}) {
    SCOPED_TRACE(mode == AudioOutputMode::Silent ? "silent" : "dummy driver");
    SetAudioOutputMode(mode);
    ShutdownAudioOutput();  // nothing open: harmless
    AudioDevice* d = OpenAudioOutput();
    // A second open adds a reference, so one ordinary close would not be enough to end the output.
    ASSERT_NE(OpenAudioOutput(), nullptr);
    std::string data(2 * 22050, '\0');  // playing while the output ends
    // The buffer loops, so it cannot run out before the shutdown and the output really ends in the
    // middle of a play.
    d->Play(d->CreateBuffer(AudioFormat{1, 16, 22050}, data.data(), uint32_t(data.size())), true);
    ShutdownAudioOutput();
    EXPECT_EQ(AudioOutputMixer(), nullptr);
    // This is the late close of a holder from before the shutdown. If it or the old references
    // still counted, the single open and close that follow would not leave the mixer first present
    // and then gone.
    CloseAudioOutput();
    ASSERT_NE(OpenAudioOutput(), nullptr);
    EXPECT_NE(AudioOutputMixer(), nullptr);
    CloseAudioOutput();
    EXPECT_EQ(AudioOutputMixer(), nullptr);
  }
  SetAudioOutputMode(AudioOutputMode::Auto);
}

}  // namespace
