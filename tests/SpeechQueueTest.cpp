/*
 * Checks the order and timing of the speech queue, one update pass at a time, on a recording
 * device. The fixture writes a short file for the names in the speech table and loads them, then
 * each test queues ids and runs passes of 1/30 s. Nothing ends by itself on this device, so a test
 * ends an utterance with Finish and the queue notices on its next pass. Two passes are then needed
 * before the next utterance sounds, one to see the end and one for the pause to run out.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "tests/SoundTestSupport.h"

namespace {

constexpr SpeechId A = SpeechId::GearsUp;
constexpr SpeechId B = SpeechId::GearsDown;
constexpr SpeechId C = SpeechId::DoorOpen;
constexpr SpeechId D = SpeechId::MissionTerminated;

// Writes one short file per name of the table, letting names that differ
// only in case share one file, as the installation does.
void WriteSpeechFolder(const std::string& folder) {
  std::set<std::string> written;
  for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r) {
    // Rows with a negative id are passed over without ending the walk. Only kSpeechTableEnd ends
    // it.
    if (gSpeechTable[r].id < 0) continue;
    std::string lower = gSpeechTable[r].file;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (written.insert(lower).second)
      WriteTestFile(folder + gSpeechTable[r].file, ToneWav(0.01, 440.0, 0.2));
  }
}

class SpeechQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    // The files must be there before LoadSamples runs, as one missing file makes the whole load
    // fail.
    WriteSpeechFolder("speech/English/");
    InitSoundOnDevice(&device_);
    SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
    gAudioMixer.Init();
    ASSERT_EQ(speech().LoadSamples("speech\\English\\"), 1);
  }
  void TearDown() override {
    gAudioMixer.Reset();
    ShutdownSound();
  }
  SpeechChannel& speech() { return gAudioMixer.speech; }
  void Pass() { gAudioMixer.Update(1.0 / 30); }
  // The loaded buffer of an id's sample (samples load one buffer each, in
  // table order, so buffer = sample + 1).
  AudioBufferId BufferOf(SpeechId id) {
    // An id that is not in the table leaves -1, which gives buffer 0. No buffer has that id, so
    // such an id simply counts as not playing.
    int sample = -1;
    for (int r = 0; gSpeechTable[r].id != kSpeechTableEnd; ++r)
      if (gSpeechTable[r].id == int(id)) sample = gSpeechTable[r].sample;
    return AudioBufferId(sample + 1);
  }
  bool Playing(SpeechId id) { return !device_.PlayingOf(BufferOf(id)).empty(); }
  void Finish(SpeechId id) {
    // PlayingOf returns a list of its own, so ending buffers inside the loop doesn't disturb it.
    for (AudioBufferId b : device_.PlayingOf(BufferOf(id))) device_.Finish(b);
  }

  ScopedTempDir dir_;
  RecordingAudioDevice device_;
};

TEST_F(SpeechQueue, UtterancesFollowEachOtherAfterTheirPause) {
  speech().Say(A);
  speech().Say(B);
  speech().Say(C);
  // 40 passes are about 1.3 s, far longer than the 0.01 s file. The queue must go by the device's
  // playing state and not by the length of the sample.
  for (int i = 0; i < 40; ++i) Pass();  // A lasts as long as its buffer plays
  EXPECT_TRUE(Playing(A));
  EXPECT_EQ(device_.PlayingCount(), 1);
  Finish(A);
  Pass();  // the end is seen at once; the 0.05 s pause starts
  EXPECT_FALSE(Playing(B));
  Pass();  // pause over: the next one starts in the same pass
  EXPECT_TRUE(Playing(B));
  EXPECT_EQ(device_.PlayingCount(), 1);
  Finish(B);
  Pass();
  Pass();
  EXPECT_TRUE(Playing(C));
  Finish(C);
  Pass();
  EXPECT_FALSE(speech().IsIdle()) << "still in the pause after the last one";
  Pass();
  EXPECT_TRUE(speech().IsIdle());
}

TEST_F(SpeechQueue, SayingAnIdAgainMovesItToTheEndOnce) {
  speech().Say(A);
  speech().Say(B);
  // The queue goes from A, B to B, A. The earlier entry is dropped, which is why A is played only
  // once in total.
  speech().Say(A);
  Pass();
  EXPECT_TRUE(Playing(B));
  Finish(B);
  Pass();
  Pass();
  EXPECT_TRUE(Playing(A));
  Finish(A);
  Pass();
  Pass();
  EXPECT_TRUE(speech().IsIdle());
  EXPECT_EQ(device_.At(BufferOf(A)).plays, 1);
}

TEST_F(SpeechQueue, SayNowStopsTheSpeakerAndCountsEverythingEarlierAsPlayed) {
  speech().Say(A);
  speech().Say(B);
  speech().Say(C);
  Pass();
  ASSERT_TRUE(Playing(A));
  speech().SayNow(D);
  // The speaker is silenced inside SayNow itself, while D has to wait for the next pass to start.
  EXPECT_FALSE(Playing(A));
  // B and C never sounded, yet they are no longer pending, so code waiting for them to be over is
  // not left waiting.
  for (SpeechId id : {A, B, C}) EXPECT_FALSE(speech().IsPending(id));
  EXPECT_TRUE(speech().IsPending(D));
  Pass();
  EXPECT_TRUE(Playing(D));
  EXPECT_EQ(device_.PlayingCount(), 1);
}

TEST_F(SpeechQueue, CancelRemovesTheIdAndStopsItOnlyWhenAsked) {
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop);
    // The second round needs an empty queue again, so whatever the first one left is cleared and a
    // pass is run before anything new is said.
    gAudioMixer.Reset();
    Pass();
    speech().Say(A);
    speech().Say(B);
    Pass();
    ASSERT_TRUE(Playing(A));
    speech().Cancel(A, stop);
    EXPECT_FALSE(speech().IsQueued(A));
    EXPECT_FALSE(speech().IsPending(A));
    EXPECT_TRUE(speech().IsQueued(B));
    Pass();
    // Removing the head leaves no pause behind: B starts in the very next pass, not in the second
    // one as after a normal end.
    EXPECT_TRUE(Playing(B));
    EXPECT_EQ(Playing(A), !stop) << "a head not stopped sounds on under the next one";
    Finish(A);
    Finish(B);
  }
}

TEST_F(SpeechQueue, PendingEndsWhenPlayedOrRemovedAndNeverSticks) {
  speech().Say(A);
  speech().Say(B);
  speech().Say(C);
  EXPECT_TRUE(speech().IsPending(A));
  // Taking an entry out of the middle must settle that id alone. A before it and C after it stay
  // pending.
  speech().Cancel(B, false);  // removed before it ever played
  EXPECT_FALSE(speech().IsPending(B));
  EXPECT_TRUE(speech().IsPending(A));
  EXPECT_TRUE(speech().IsPending(C));
  Pass();
  EXPECT_TRUE(speech().IsPending(A)) << "playing is not played";
  Finish(A);
  Pass();
  EXPECT_FALSE(speech().IsPending(A)) << "false in the pass its end is found";
  EXPECT_TRUE(speech().IsPending(C));
  // Queuing something new must not make the finished A pending again.
  speech().Say(D);
  Pass();
  EXPECT_FALSE(speech().IsPending(A));
  EXPECT_FALSE(speech().IsPending(SpeechId::DoorClosed)) << "never queued";
}

TEST_F(SpeechQueue, RefusesUnknownIdsAndQueuesNothingWhileDisabled) {
  EXPECT_EQ(speech().Enqueue(static_cast<SpeechId>(157), 0.0), -1);
  EXPECT_EQ(speech().Enqueue(static_cast<SpeechId>(-1), 0.0), -1);
  EXPECT_FALSE(speech().IsPending(static_cast<SpeechId>(157)));
  int counter = speech().Say(A);
  EXPECT_EQ(counter, 1);
  // A is queued but has not started, and that already counts as not idle.
  EXPECT_EQ(speech().SayIfIdle(B), -1);
  speech().SetEnabled(false);
  // While disabled, Say returns the last counter unchanged, so a result of 0 or more doesn't prove
  // that the id was queued.
  EXPECT_EQ(speech().Say(C), counter);
  EXPECT_FALSE(speech().IsQueued(C));
  gAudioMixer.Reset();
  EXPECT_TRUE(speech().IsEnabled());
  EXPECT_TRUE(speech().IsIdle());
  // Reset has enabled the channel again and restarted the counter, so the first utterance gets 1
  // once more.
  EXPECT_EQ(speech().Say(C), 1);
}

TEST_F(SpeechQueue, LoadingLogsTheTableAndOneFileServesTwoIds) {
  // This is the log of the load done in SetUp.
  std::string log = ReadTestFile("test.log");
  EXPECT_NE(log.find("Loaded 158 (of 218) speech samples from list \n"), std::string::npos) << log;
  EXPECT_GE(speech().Say(SpeechId::HelicopterHullDamaged), 0);
  EXPECT_GE(speech().Say(SpeechId::HullDamaged), 0);

  // With one file gone the reload returns 0, and the log names the path as it was asked for,
  // backslashes included.
  std::remove("speech/English/fm_doorclosed.wav");
  EXPECT_EQ(speech().LoadSamples("speech\\English\\"), 0);
  EXPECT_NE(ReadTestFile("test.log").find(
                "ERROR: unable to load speech: speech\\English\\fm_doorclosed.wav\n"),
            std::string::npos);
}

TEST_F(SpeechQueue, AFailedReloadLeavesNoSampleNumbersOfTheLastLoad) {
  // After a new start of the engine the old numbers would name other sounds.
  ShutdownSound();
  InitSoundOnDevice(&device_);
  // Another sound takes a sample number in the new engine first. An id that kept its old number
  // could now play this sound instead of being refused.
  ASSERT_GE(LoadSample("speech\\English\\fm_dooropen.wav", 0, 1, 0, 1), 0);
  std::remove("speech/English/p_enginesrunning.wav");  // the second row
  EXPECT_EQ(speech().LoadSamples("speech\\English\\"), 0);
  for (SpeechId id :
       {SpeechId::EnginesRunning, SpeechId::ReadyForTakeoff, SpeechId::WarningOverTorque})
    EXPECT_EQ(speech().Say(id), -1) << int(id);
  EXPECT_TRUE(speech().IsIdle());
}

TEST_F(SpeechQueue, WithoutADeviceLoadingSucceedsAndNothingIsSaid) {
  ShutdownSound();
  // No device was opened after the shutdown. Loading still reports success so that a machine
  // without sound can go on, and Say refuses with -1 and leaves the queue idle.
  EXPECT_EQ(speech().LoadSamples("speech\\English\\"), 1);
  EXPECT_EQ(speech().Say(A), -1);
  EXPECT_TRUE(speech().IsIdle());
}

}  // namespace
