#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/CdMusic.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "tests/SoundTestSupport.h"

namespace {

// Hands out device id 7, which the notices in the tests must carry to count as this drive's own.
// Play and Stop return 0 for success and only record the call, so no notice ever arrives by
// itself; the tests deliver each one through CD_Notify.
class RecordingCd : public CdAudioDevice {
 public:
  struct PlayCall {
    uint32_t device, from, to;
    WindowHandle window;
  };
  // An id of 0 means that no drive was found, and CD_Init then returns 0.
  uint32_t Open() override { return hasDrive ? 7 : 0; }
  uint32_t Play(uint32_t device, uint32_t from, uint32_t to, WindowHandle window) override {
    plays.push_back({device, from, to, window});
    return 0;
  }
  uint32_t Stop(uint32_t) override {
    ++stops;
    return 0;
  }
  void Close(uint32_t) override { ++closes; }
  // Reads are counted so that a test can tell exactly when the mixer first touches the device.
  uint32_t GetLineVolume() override {
    ++lineReads;
    return line;
  }
  void SetLineVolume(uint32_t v) override { line = v; }

  bool hasDrive = true;
  std::vector<PlayCall> plays;
  int stops = 0, closes = 0, lineReads = 0;
  uint32_t line = 40000;
};

WindowHandle const kWindow = reinterpret_cast<WindowHandle>(0x1234);

class CdMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    SetCdAudioDevice(&cd_);
  }
  void TearDown() override {
    // The exit comes while cd_ is still the selected device, and the selection is dropped before
    // the fixture destroys cd_; otherwise the global would point at a dead object.
    Cd_Exit();
    SetCdAudioDevice(nullptr);
  }
  ScopedTempDir dir_;
  RecordingCd cd_;
};

TEST_F(CdMusic, PlayAsksForTheTrackToTheStartOfTheNextAndLoopsOnSuccess) {
  ASSERT_EQ(CD_Init(kWindow), 1);
  EXPECT_EQ(CD_Play(3, 3, true), 0u);
  ASSERT_EQ(cd_.plays.size(), 1u);
  EXPECT_EQ(cd_.plays[0].from, MakeTmsf(3, 0, 0, 0));
  // The track number sits in the lowest part of the packed position, so track 3 at time zero is
  // plain 3. The end is exclusive: playing tracks 3 to 3 runs up to the start of track 4.
  EXPECT_EQ(cd_.plays[0].from, 3u);
  EXPECT_EQ(cd_.plays[0].to, 4u);
  EXPECT_EQ(cd_.plays[0].window, kWindow);

  // A restart needs both the success flag and the id of the opened device. Only the first row has
  // both, so the number of plays goes from 1 to 2 and stays there.
  struct Notice {
    const char* name;
    uintptr_t flags;
    intptr_t device;
    bool restarts;
  } notices[] = {
      {"success", MCI_NOTIFY_SUCCESSFUL, 7, true},
      {"another device", MCI_NOTIFY_SUCCESSFUL, 8, false},
      {"aborted", MCI_NOTIFY_ABORTED, 7, false},
      {"superseded", MCI_NOTIFY_SUPERSEDED, 7, false},
      {"failure", MCI_NOTIFY_FAILURE, 7, false},
  };
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.name);
    size_t before = cd_.plays.size();
    CD_Notify(n.flags, n.device);
    ASSERT_EQ(cd_.plays.size(), before + (n.restarts ? 1 : 0));
    if (n.restarts) {
      EXPECT_EQ(cd_.plays.back().to, 4u);
    }
  }

  CD_Stop();
  EXPECT_EQ(cd_.stops, 1);
  CD_Notify(MCI_NOTIFY_SUCCESSFUL, 7);
  EXPECT_EQ(cd_.plays.size(), 2u) << "a stopped loop stays stopped";

  // This is the third recorded play. The earlier play had asked for a loop, so the test also shows
  // that the request does not carry over.
  CD_Play(2, 2, false);
  CD_Notify(MCI_NOTIFY_SUCCESSFUL, 7);
  EXPECT_EQ(cd_.plays.size(), 3u) << "no loop asked";

  Cd_Exit();
  EXPECT_EQ(cd_.closes, 1);
  std::string log = ReadTestFile("test.log");
  // The line break in each pattern matters: without it "CD_Play" would also be found inside
  // "CD_Play2".
  for (const char* trace : {"CD_Play\n", "CD_Play2\n", "CD_Notify\n", "CD_Stop\n", "Cd_Exit\n"})
    EXPECT_NE(log.find(trace), std::string::npos) << trace;
}

TEST_F(CdMusic, WithoutADrivePlayAndStopDoNothing) {
  cd_.hasDrive = false;
  EXPECT_EQ(CD_Init(kWindow), 0);
  EXPECT_EQ(CD_Play(2, 2, true), 0u);
  CD_Stop();
  // Id 0 is just what Open returned here, and a loop was asked for above, yet this notice must not
  // start a play.
  CD_Notify(MCI_NOTIFY_SUCCESSFUL, 0);
  EXPECT_TRUE(cd_.plays.empty());
  EXPECT_EQ(cd_.stops, 0);
  CD_SetVolume(0.5);
  EXPECT_EQ(cd_.line, 32768u) << "the volume works without a drive";
}

TEST_F(CdMusic, VolumeMapsOntoTheLineValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The volume is scaled by 65536 and kept within 0 to 65535. So 0.5 gives 32768, while 1.0 would
  // give 65536 and is held at 65535. Negative values and NaN end at 0.
  struct Case {
    double volume;
    uint32_t line;
  } cases[] = {{1.0, 65535}, {0.5, 32768}, {-0.2, 0}, {0.0, 0}, {2.0, 65535}, {nan, 0}};
  for (const Case& c : cases) {
    CD_SetVolume(c.volume);
    EXPECT_EQ(cd_.line, c.line) << c.volume;
  }
  // Reading divides by 65536 without undoing the cap, so full volume comes back slightly below
  // 1.0.
  cd_.line = 32768;
  EXPECT_DOUBLE_EQ(CD_GetVolume(), 0.5);
  cd_.line = 65535;
  EXPECT_DOUBLE_EQ(CD_GetVolume(), 65535.0 / 65536.0);
  std::string log = ReadTestFile("test.log");
  EXPECT_NE(log.find("CD_SetVolume\n"), std::string::npos);
  EXPECT_NE(log.find("CD_GetVolume\n"), std::string::npos);
}

// Building the mixer must leave the device alone; Init makes the single read. The line value 40000
// becomes about 0.61.
TEST_F(CdMusic, MixerReadsTheCdLineOnlyWhenInitialised) {
  AudioMixer mixer;  // a global of this type is built before anything else exists
  EXPECT_EQ(cd_.lineReads, 0);
  mixer.Init();
  EXPECT_EQ(cd_.lineReads, 1);
  EXPECT_DOUBLE_EQ(mixer.GetMusicVolume(), 40000 / 65536.0);
  EXPECT_EQ(cd_.line, 40000u) << "the start volume is read, not written";
}

// The virtual drive itself: track files, the notices in the window's queue.
TEST(CdVirtualDrive, PlaysTrackFilesAndPostsItsNotices) {
  ScopedTempDir dir;
  // This has to run before the track files are written, since the drive exists only when there are
  // tracks.
  EXPECT_EQ(VirtualCd()->Open(), 0u) << "no track files, no drive";
  EXPECT_NE(VirtualCd()->GetLineVolume(), 0u);

  WriteTestFile("music/track02.wav", ToneWav(0.10, 300.0, 0.5));
  WriteTestFile("music/track03.wav", ToneWav(0.10, 400.0, 0.5));
  SetAudioOutputMode(AudioOutputMode::Manual);
  ClearMessageQueue();
  // With no device set, the CD calls use the virtual drive.
  SetCdAudioDevice(nullptr);
  ASSERT_EQ(CD_Init(kWindow), 1);
  ASSERT_EQ(CD_Play(2, 2, true), 0u);
  WindowMessage m;
  AdvanceAudioOutput(4400 - 100);  // just short of the track's 0.1 s
  EXPECT_FALSE(PeekMessage(m, true));
  // The two steps reach 4300 and then 4500, on either side of the track's end, so the notice can
  // only come from this second step.
  AdvanceAudioOutput(200);
  ASSERT_TRUE(PeekMessage(m, true));
  EXPECT_EQ(m.window, kWindow);
  EXPECT_EQ(m.message, MM_MCINOTIFY);
  EXPECT_EQ(m.wParam, MCI_NOTIFY_SUCCESSFUL);
  // The test plays the part of the message loop here. Without this restart the next CD_Play would
  // have nothing to supersede.
  CD_Notify(m.wParam, m.lParam);  // loops: plays again

  CD_Play(3, 3, true);  // supersedes the running play
  ASSERT_TRUE(PeekMessage(m, true));
  EXPECT_EQ(m.wParam, MCI_NOTIFY_SUPERSEDED);
  CD_Stop();
  ASSERT_TRUE(PeekMessage(m, true));
  EXPECT_EQ(m.wParam, MCI_NOTIFY_ABORTED);
  // The stopped play had asked for a loop, so the aborted notice is passed on to show that it does
  // not start the track again.
  CD_Notify(m.wParam, m.lParam);
  AdvanceAudioOutput(44100);
  EXPECT_FALSE(PeekMessage(m, true)) << "nothing plays after the stop";

  EXPECT_NE(CD_Play(9, 9, false), 0u) << "no such track";
  Cd_Exit();
  SetAudioOutputMode(AudioOutputMode::Auto);
  ClearMessageQueue();
}

// Through SDL's audio thread, as in the game: the end of a play is noticed
// on that thread while SDL holds its device lock, and the drive closes the
// output afterwards. Under ThreadSanitizer this also checks the order of the
// drive's, the output's and SDL's locks.
TEST(CdVirtualDrive, EndNoticeFromTheAudioThread) {
  ScopedTempDir dir;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  WriteTestFile("music/track02.wav", ToneWav(0.05, 300.0, 0.5));
  SetAudioOutputMode(AudioOutputMode::Auto);
  ClearMessageQueue();
  SetCdAudioDevice(nullptr);
  ASSERT_EQ(CD_Init(kWindow), 1);
  // The second round shows that the drive can play again after a play that ran to its end.
  for (int play = 0; play < 2; ++play) {
    ASSERT_EQ(CD_Play(2, 2, false), 0u);
    WindowMessage m{};
    bool got = false;
    // Polls every 5 ms and gives up after about 20 seconds of sleeping, so a lost notice fails the
    // test instead of hanging it.
    for (int waited = 0; waited < 20000 && !(got = PeekMessage(m, true)); waited += 5) SleepMs(5);
    ASSERT_TRUE(got) << "no notice from the audio thread";
    EXPECT_EQ(m.message, MM_MCINOTIFY);
    EXPECT_EQ(m.wParam, MCI_NOTIFY_SUCCESSFUL);
  }
  Cd_Exit();
  WindowMessage m{};
  EXPECT_FALSE(PeekMessage(m, true)) << "a finished play is not aborted again";
  ClearMessageQueue();
}

// Decodes the left sample of the last frame of a 16-bit stereo file: the final four bytes are left
// low, left high, right low, right high. The cast to int16_t restores the sign. The data must hold
// at least four bytes, or the index wraps around.
double LastLeft(const std::string& wav) {
  size_t n = wav.size();
  return int16_t(uint8_t(wav[n - 4]) | uint8_t(wav[n - 3]) << 8) / 32767.0;
}

TEST(CdVirtualDrive, LineVolumeScalesTheCdStream) {
  ScopedTempDir dir;
  // A constant level makes one sample enough to measure the gain: 0.5 at volume 0.5 should come
  // out as 0.25.
  std::vector<float> level(22050, 0.5f);
  WriteTestFile("music/track02.wav", BuildWav(1, 16, 22050, level));
  SetAudioOutputMode(AudioOutputMode::Manual);
  SetCdAudioDevice(nullptr);
  ASSERT_EQ(CD_Init(kWindow), 1);
  CD_Play(2, 2, false);
  struct Case {
    double volume, level;
  } cases[] = {{1.0, 0.5}, {0.5, 0.25}, {0.0, 0.0}};
  for (const Case& c : cases) {
    CD_SetVolume(c.volume);
    // Capture starts after the volume is set and stops before the file is read. Each round reuses
    // the same path.
    ASSERT_TRUE(StartAudioCapture(dir.Path() + "/cd.wav"));
    AdvanceAudioOutput(100);
    StopAudioCapture();
    EXPECT_NEAR(LastLeft(ReadTestFile(dir.Path() + "/cd.wav")), c.level, 0.01) << c.volume;
  }
  // The virtual drive's volume outlives the test, so the default is put back. Dividing by 65536
  // reverses the scaling in CD_SetVolume.
  CD_SetVolume(double(kCdLineVolumeDefault) / 65536.0);
  Cd_Exit();
  SetAudioOutputMode(AudioOutputMode::Auto);
  ClearMessageQueue();
}

}  // namespace
