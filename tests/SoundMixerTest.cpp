/*
 * Drives the global audio mixer against a recording device and checks what reaches that device,
 * the virtual CD line and the effects table. A test loads a short tone, plays it through the
 * effects channel and runs an update pass before it reads volumes back. Device buffers are
 * numbered from 1 in load order, so the first sample loaded is buffer 1. The mixer is a global, so
 * the fixture initialises it before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "platform/CdAudio.h"
#include "tests/SoundTestSupport.h"

namespace {

class SoundMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    InitSoundOnDevice(&device_);
    SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
    VirtualCd()->SetLineVolume(kCdLineVolumeDefault);
    gAudioMixer.Init();
  }
  void TearDown() override {
    // The mixer lets go of its voices while the engine still runs. Both calls come before device_
    // is destroyed, since the engine was given only its address.
    gAudioMixer.Reset();
    ShutdownSound();
  }
  // Samples updated every pass, so each change shows after one update.
  int Load(int looped) {
    // The running number gives each load a file of its own, so two loads in one test are two
    // samples with separate buffers.
    std::string name = "e" + std::to_string(loaded_++) + ".wav";
    WriteTestFile("sounds/" + name, ToneWav(0.05, 440.0, 0.5));
    return LoadSample(("sounds\\" + name).c_str(), 10.0, 1.0, looped, 0.0);
  }
  EffectsChannel& effects() { return gAudioMixer.effects; }

  ScopedTempDir dir_;
  RecordingAudioDevice device_;
  int loaded_ = 0;
};

TEST_F(SoundMixer, EffectsTableRefusesTheHundredthEffect) {
  int s = Load(1);
  VoiceHandle first = kNoVoice;
  for (int i = 0; i < kEffectsInUse; ++i) {
    VoiceHandle h = effects().Play(s, 1.0, 1.0, nullptr, nullptr);
    ASSERT_NE(h, kNoVoice) << i;
    if (i == 0) first = h;
  }
  // A full table refuses with kNoVoice and its count stays put. Stopping one effect frees its
  // entry at once, with no update in between.
  EXPECT_EQ(effects().Play(s, 1.0, 1.0, nullptr, nullptr), kNoVoice);
  EXPECT_EQ(effects().Count(), kEffectsInUse);
  effects().Stop(first);
  EXPECT_FALSE(IsVoiceAlive(first));
  EXPECT_NE(effects().Play(s, 1.0, 1.0, nullptr, nullptr), kNoVoice);
}

TEST_F(SoundMixer, EffectsVolumeReachesEveryPlayingEffect) {
  int a = Load(0), b = Load(0);
  VoiceHandle ha = effects().Play(a, 1.0, 1.0, nullptr, nullptr);
  effects().Play(b, 1.0, 1.0, nullptr, nullptr);
  UpdateSound(1.0 / 30);
  EXPECT_EQ(device_.At(1).volume, 0);
  gAudioMixer.SetEffectsVolume(0.5);
  UpdateSound(1.0 / 30);
  // Each halving of the gain takes off 1000: 0.5 gives -1000, and the effect's own 0.5 times the
  // channel's 0.5 is 0.25, which gives -2000 below.
  EXPECT_EQ(device_.At(1).volume, -1000);
  EXPECT_EQ(device_.At(2).volume, -1000);
  effects().SetParams(ha, 0.5, 1.0, nullptr, nullptr);
  effects().SetParams(kNoVoice, 0.1, 1.0, nullptr, nullptr);  // no entry: ignored
  UpdateSound(1.0 / 30);
  EXPECT_EQ(device_.At(1).volume, -2000);
  EXPECT_EQ(device_.At(2).volume, -1000);
}

TEST_F(SoundMixer, MuteSilencesSpeechAndEffectsAndResumeRestoresTheirVolumes) {
  int s = Load(1);
  effects().Play(s, 1.0, 1.0, nullptr, nullptr);
  gAudioMixer.SetEffectsVolume(0.5);
  gAudioMixer.SetSpeechVolume(0.8);
  gAudioMixer.Mute();
  UpdateSound(1.0 / 30);
  EXPECT_EQ(device_.At(1).volume, -10000);
  EXPECT_EQ(gAudioMixer.speech.AppliedVolume(), 0.0);
  // Muting changes the applied volume only. The requested 0.8 is kept, which is what Resume puts
  // back.
  EXPECT_EQ(gAudioMixer.speech.GetVolume(), 0.8);
  EXPECT_TRUE(gAudioMixer.music.IsActive());
  gAudioMixer.SetEffectsVolume(0.25);  // set while muted: waits for Resume
  UpdateSound(1.0 / 30);
  EXPECT_EQ(device_.At(1).volume, -10000);
  gAudioMixer.Resume();
  UpdateSound(1.0 / 30);
  EXPECT_EQ(device_.At(1).volume, -2000);
  EXPECT_EQ(gAudioMixer.speech.AppliedVolume(), 0.8);
}

TEST_F(SoundMixer, VolumesAreLimitedAndMusicGoesToTheCdLine) {
  EXPECT_DOUBLE_EQ(gAudioMixer.GetMusicVolume(), kCdLineVolumeDefault / 65536.0);
  gAudioMixer.SetMusicVolume(0.5);  // the start value applied already
  EXPECT_EQ(VirtualCd()->GetLineVolume(), kCdLineVolumeDefault);
  gAudioMixer.SetMusicVolume(0.25);
  // The line volume is the fraction of 65536: 0.25 * 65536 = 16384. Full volume would give 65536,
  // so it is held at 65535.
  EXPECT_EQ(VirtualCd()->GetLineVolume(), 16384u);
  gAudioMixer.SetMusicVolume(7.0);
  EXPECT_EQ(gAudioMixer.GetMusicVolume(), 1.0);
  EXPECT_EQ(VirtualCd()->GetLineVolume(), 65535u);
  gAudioMixer.SetSpeechVolume(-2.0);
  EXPECT_EQ(gAudioMixer.speech.GetVolume(), 0.0);
}

TEST_F(SoundMixer, FinishedEffectsLeaveTheTable) {
  int s = Load(0);
  VoiceHandle h = effects().Play(s, 1.0, 1.0, nullptr, nullptr);
  gAudioMixer.Update(1.0 / 30);
  ASSERT_TRUE(device_.At(1).playing);
  device_.Finish(1);
  gAudioMixer.Update(1.0 / 30);  // the engine retires the voice
  gAudioMixer.Update(1.0 / 30);  // the table drops it
  EXPECT_FALSE(IsVoiceAlive(h));
  EXPECT_EQ(effects().Count(), 0);
}

}  // namespace
