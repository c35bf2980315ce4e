/*
 * Tests how the sound list is read from a text file and how names are looked up in it.
 * LoadSoundList skips three header lines, then loads one wave per valid line and stores the name
 * under the next index. The list and the engine are global, so the fixture clears the one and
 * restarts the other around each test. An unknown name finds entry 0, so some checks tell a miss
 * by that index.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundList.h"
#include "tests/SoundTestSupport.h"

namespace {

class SoundList : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    ClearSoundList();
    InitSoundOnDevice(&device_);
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
      WriteTestFile(std::string("sounds/") + name, ToneWav(0.01, 440.0, 0.3));
  }
  void TearDown() override {
    ShutdownSound();
    ClearSoundList();
  }
  ScopedTempDir dir_;
  RecordingAudioDevice device_;
};

TEST_F(SoundList, ReadsSixFieldLinesAndFindsNamesWithoutCase) {
  WriteTestFile("lists/sounds.tx",
                "rotor a.wav 10 1 1 30\r\n"  // header lines are skipped even when they parse
                "name file dist gain loop rate\r\n"
                "----\r\n"
                "click a.wav 10 0.5 0 10\r\n"
                "\r\n"
                "; a comment line\r\n"
                "Door b.wav 8.0 0.8 1 15\r\n"
                "short c.wav 8 1\r\n"
                "door c.wav 8 1 0 10\r\n"
                "hoist d.wav 10 0.9 0 10 trailing words\r\n");
  // Entries become click 0, Door 1, door 2 and hoist 3. The line with four fields takes no index
  // and does not fail the load, and words after the sixth field are ignored.
  ASSERT_EQ(LoadSoundList("lists\\sounds.tx"), 1);
  EXPECT_EQ(SoundCount(), 4);
  EXPECT_EQ(SampleCount(), 4) << "the header's and the short line's waves are not loaded";
  EXPECT_EQ(FindSound("click"), 0);
  EXPECT_EQ(FindSound("DOOR"), 1) << "first of two equal names";
  EXPECT_EQ(FindSound("door"), 1);
  EXPECT_EQ(FindSound("hoist"), 3);
  EXPECT_EQ(FindSound("no such sound"), 0);
  EXPECT_EQ(ReadTestFile("test.log"), "start\n") << "lookups log nothing";
}

TEST_F(SoundList, AFailingWaveSkipsOnlyItsOwnLine) {
  WriteTestFile("lists/sounds.tx",
                "h1\nh2\nh3\n"
                "first a.wav 10 1 0 10\n"
                "broken missing.wav 10 1 0 10\n"
                "third b.wav 10 1 0 10\n");
  EXPECT_EQ(LoadSoundList("lists\\sounds.tx"), 0);
  EXPECT_EQ(SoundCount(), 2);
  // The failed line leaves no gap, so the third line gets index 1 although the load as a whole
  // returns 0.
  EXPECT_EQ(FindSound("third"), 1);
  EXPECT_EQ(FindSound("broken"), 0) << "falls back to entry 0";
  EXPECT_NE(ReadTestFile("test.log").find("couldn\xB4t load sound: sounds\\missing.wav\n"),
            std::string::npos);
}

TEST_F(SoundList, FullListIgnoresFurtherLinesAndLongNamesAreRefused) {
  std::string list = "h\nh\nh\n";
  list += std::string(25, 'x') + " a.wav 10 1 0 10\n";
  for (int i = 0; i < kSoundListCapacity + 5; ++i)
    list += "s" + std::to_string(i) + " a.wav 10 1 0 10\n";
  WriteTestFile("lists/sounds.tx", list);
  EXPECT_EQ(LoadSoundList("lists\\sounds.tx"), 1);
  EXPECT_EQ(SoundCount(), kSoundListCapacity);
  // Had the 25-letter name been stored cut to 24, it would be entry 0 and s0 entry 1. Equal
  // results show that it was refused.
  EXPECT_EQ(FindSound(std::string(24, 'x').c_str()), FindSound("s0"));
  // The refused name takes no slot, so s99 has index 99. The literal fits a capacity of 100 and
  // must change with it.
  EXPECT_EQ(FindSound("s99"), kSoundListCapacity - 1);
}

TEST_F(SoundList, MissingFileFailsWithoutALogLine) {
  EXPECT_EQ(LoadSoundList("lists\\sounds.tx"), 0);
  EXPECT_EQ(SoundCount(), 0);
  EXPECT_EQ(ReadTestFile("test.log"), "start\n");
}

}  // namespace
