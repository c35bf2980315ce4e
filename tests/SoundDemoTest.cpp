/*
 * Generates the demo sounds and speech into a temporary directory and loads them through the real
 * sound engine on a recording device. The first test walks the names in kGameSounds, plays each
 * one and compares its looping with the table, then loads five speech folders and opens the
 * virtual CD. The second generates speech with no synthesizer to be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundList.h"
#include "platform/CdAudio.h"
#include "tests/SoundTestSupport.h"
#include "tools/DemoSounds.h"
#include "tools/DemoSpeech.h"

namespace {

// Every name the game looks up with FindSound, and whether it loops.
const struct {
  const char* name;
  bool looped;
} kGameSounds[] = {
    {"engine_cockpit", true}, {"engine_outside", true}, {"enginestart", false},
    {"engineend", false},     {"engineidle", true},     {"engineidle_cockpit", true},
    {"door", true},           {"door_dunk", false},     {"hjul", true},
    {"hjul_dunk", false},     {"master_warning", true}, {"hoist", true},
    {"hoist_dunk", false},    {"col_ground", false},    {"heli_explode", false},
    {"rope", true},           {"rope_beg", false},      {"rope_end", false},
};

TEST(SoundDemo, InstallationHoldsEverySoundVoiceAndTrack) {
  ScopedTempDir dir;
  std::string error;
  // Two separate runs, so that files from both can be compared byte for byte.
  ASSERT_TRUE(GenerateDemoSounds(dir.Path() + "/a", error)) << error;
  ASSERT_TRUE(GenerateDemoSounds(dir.Path() + "/b", error)) << error;
  for (const char* file : {"lists/sounds.tx", "sounds/engine_outside.wav", "music/track02.wav",
                           "music/track03.wav", "speech/German/p_gearsup.wav"})
    EXPECT_EQ(ReadTestFile(dir.Path() + "/a/" + file), ReadTestFile(dir.Path() + "/b/" + file))
        << "deterministic: " << file;

  // The loads below are given no path of the installation, so the current directory has to be its
  // root.
  std::filesystem::current_path(dir.Path() + "/a");
  OpenLog("test.log", "start");
  RecordingAudioDevice device;
  InitSoundOnDevice(&device);
  SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
  ClearSoundList();
  ASSERT_EQ(LoadSoundList(kSoundListFile), 1) << ReadTestFile("test.log");
  // An unknown name yields a usable index instead of an error, so a missing sound shows only by
  // matching this one. A game sound must therefore not sit in that fallback entry.
  const int fallback = FindSound("no such sound");
  for (const auto& s : kGameSounds) {
    SCOPED_TRACE(s.name);
    int sample = FindSound(s.name);
    EXPECT_NE(sample, fallback);
    VoiceHandle h = PlaySample(sample, 1.0, 1.0, nullptr, nullptr);
    // Makes the next pass update the voice whatever its update rate, even with a time step of 0.
    RefreshVoice(h);
    UpdateSound(0.0);
    const auto& buffer = device.At(AudioBufferId(sample + 1));  // one buffer per sample
    EXPECT_TRUE(buffer.playing);
    EXPECT_EQ(buffer.looping, s.looped);
    StopVoice(h);
  }
  for (int language = 0; language < 5; ++language)
    EXPECT_EQ(gAudioMixer.speech.LoadSamples(SpeechFolder(language)), 1) << language;
  uint32_t drive = VirtualCd()->Open();
  EXPECT_NE(drive, 0u);
  VirtualCd()->Close(drive);
  // The engine was given the address of a local device, so it is shut down while that device still
  // exists.
  ShutdownSound();
  ClearSoundList();
}

TEST(SoundDemo, WithoutEspeakTheSpeechIsTones) {
  ScopedTempDir dir;
  std::string error;
  bool ok;
  {
    // The changed PATH covers the generation alone; the block ends before the checks.
    ScopedEnv path("PATH", "/nonexistent");
    ok = GenerateDemoSpeech(dir.Path(), error);
  }
  ASSERT_TRUE(ok) << error;
  OpenLog("test.log", "start");
  RecordingAudioDevice device;
  InitSoundOnDevice(&device);
  EXPECT_EQ(gAudioMixer.speech.LoadSamples(SpeechFolder(3)), 1);
  // No sound list is loaded here, so the buffers come from the speech load.
  EXPECT_EQ(device.buffers.size(), 158u);
  EXPECT_EQ(device.buffers[0].format.sampleRate, 22050u);
  ShutdownSound();
}

}  // namespace
