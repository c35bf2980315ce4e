/*
 * Pins down the byte layout of the configuration block, the repair of bad values on decoding and
 * the behaviour of its file. Blocks are compared through their encoded image of 2696 bytes, so one
 * string comparison covers each stored field. The first tests work in memory; the file tests run
 * in a folder with an open log, since read and write failures are also checked by what they log.
 * The last one kills a writing process to show that the file is never left half written.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/BinaryIO.h"
#include "engine/core/Log.h"
#include "engine/game/ConfigBlock.h"
#include "tests/TestSupport.h"

namespace {

std::string Image(const ConfigBlock& b) {
  uint8_t buf[kConfigBlockSize];
  EncodeConfigBlock(b, buf);
  return std::string(reinterpret_cast<char*>(buf), sizeof buf);
}

// Reads through the same byte reader as the game. The caller must keep off + 4 within the image;
// nothing is checked here.
int32_t I32At(const std::string& img, size_t off) {
  ByteReader r(reinterpret_cast<const uint8_t*>(img.data()) + off, 4);
  return r.I32();
}
double F64At(const std::string& img, size_t off) {
  ByteReader r(reinterpret_cast<const uint8_t*>(img.data()) + off, 8);
  return r.F64();
}

TEST(ConfigBlock, DefaultsAtTheirOffsets) {
  ConfigBlock b;
  SetConfigDefaults(b);
  std::string img = Image(b);
  ASSERT_EQ(img.size(), 2696u);
  const std::pair<size_t, int32_t> ints[] = {
      {0x00, 0}, {0x04, 2}, {0x08, 0}, {0x0c, 1}, {0x10, 0}, {0x14, 1}, {0x18, 1}, {0x40, 2},
      {0x58, 1}, {0x5c, 1}, {0x68, 0}, {0x88, 0}, {0x90, 2320}, {0x94, 0}, {0x98, 0}};
  for (auto [off, want] : ints) EXPECT_EQ(I32At(img, off), want) << std::hex << off;
  const std::pair<size_t, double> doubles[] = {{0x20, 0.7}, {0x28, 0.7}, {0x30, 0.7}, {0x38, 0.5},
                                               {0x48, 0.5}, {0x50, 0.5}, {0x60, 0.5}};
  for (auto [off, want] : doubles) EXPECT_EQ(F64At(img, off), want) << std::hex << off;
  // These two settings take one byte each, so they are read straight from the image rather than as
  // 32-bit values.
  EXPECT_EQ(img[0x8c], 1);
  EXPECT_EQ(img[0x8d], 1);
}

TEST(ConfigBlock, FieldsLandAtTheirOffsets) {
  ConfigBlock b;
  SetConfigDefaults(b);
  // The default here is 1, so a 0 at 0x18 shows that the change arrived.
  b.lastRequest.crashes = 0;
  b.axisSource[3] = 9;
  b.axisInvert[1] = 1;
  b.controlPreset = 4;
  b.nextPilotId = 77;
  b.highScoreCount = 2;
  std::strcpy(b.highScores[1].name, "Anna");
  std::strcpy(b.highScores[1].rankName, "Captain");
  b.highScores[1].flightTime = 3600;
  b.highScores[1].status = 2;
  b.highScores[1].score = 1234;
  b.highScores[1].pilotId = 5;
  b.missionDone[199] = 1;
  std::string img = Image(b);
  EXPECT_EQ(I32At(img, 0x18), 0);
  EXPECT_EQ(I32At(img, 0x68 + 12), 9);
  EXPECT_EQ(I32At(img, 0x78 + 4), 1);
  EXPECT_EQ(I32At(img, 0x88), 4);
  EXPECT_EQ(I32At(img, 0x94), 77);
  EXPECT_EQ(I32At(img, 0x98), 2);
  // The score table starts at 0x9c with 116 bytes an entry: two texts of 50 bytes and four
  // integers. Fifteen entries end at 0x9c + 1740 = 0x768, where the mission flags begin; 200 flags
  // of 4 bytes then end at 2696.
  size_t e = 0x9c + 116;
  // The explicit length makes the comparison include the terminating zero.
  EXPECT_EQ(img.substr(e, 5), std::string("Anna\0", 5));
  EXPECT_EQ(img.substr(e + 0x32, 8), std::string("Captain\0", 8));
  EXPECT_EQ(I32At(img, e + 0x64), 3600);
  EXPECT_EQ(I32At(img, e + 0x68), 2);
  EXPECT_EQ(I32At(img, e + 0x6c), 1234);
  EXPECT_EQ(I32At(img, e + 0x70), 5);
  EXPECT_EQ(I32At(img, 0x768 + 199 * 4), 1);
  ConfigBlock back;
  ASSERT_TRUE(DecodeConfigBlock(reinterpret_cast<const uint8_t*>(img.data()), img.size(), back));
  // Encoding the decoded block again must give the same bytes, so decoding may not alter values
  // that are in range.
  EXPECT_EQ(Image(back), img);
}

TEST(ConfigBlock, DamagedFieldsAreBroughtIntoRange) {
  ConfigBlock b;
  SetConfigDefaults(b);
  // NaN fails every ordered comparison, so plain clamping could let it through. It comes back as
  // the default 0.7, while -3 and 7 go to the nearer limit.
  b.effectsVolume = std::numeric_limits<double>::quiet_NaN();
  b.speechVolume = -3;
  b.musicVolume = 7;
  b.terrainDetail = 9;
  b.lensFlare = 5;
  b.axisSource[0] = 99;
  b.controlPreset = -1;
  b.show2dInstruments = 200;
  b.loadingStepTotal = 0;
  b.highScoreCount = 400;
  // Fills the name to its last byte, with no terminator. Decoding has to end it within the field,
  // which leaves 49 characters.
  std::memset(b.highScores[0].name, 'x', sizeof b.highScores[0].name);
  b.highScores[0].status = 9;
  b.missionDone[3] = -8;
  std::string img = Image(b);
  ConfigBlock c;
  ASSERT_TRUE(DecodeConfigBlock(reinterpret_cast<const uint8_t*>(img.data()), img.size(), c));
  EXPECT_EQ(c.effectsVolume, 0.7);
  EXPECT_EQ(c.speechVolume, 0.0);
  EXPECT_EQ(c.musicVolume, 1.0);
  EXPECT_EQ(c.terrainDetail, 2);
  EXPECT_EQ(c.lensFlare, 1);
  EXPECT_EQ(c.axisSource[0], 0);
  // A bad preset becomes 5, neither the nearest low value nor the default of 0.
  EXPECT_EQ(c.controlPreset, 5);
  EXPECT_EQ(c.show2dInstruments, 1);
  EXPECT_EQ(c.loadingStepTotal, 2320);
  EXPECT_EQ(c.highScoreCount, 15);
  EXPECT_EQ(std::strlen(c.highScores[0].name), 49u);
  EXPECT_EQ(c.highScores[0].status, 0);
  // Mission flags are reduced to 0 or 1, and a non-zero value counts as done.
  EXPECT_EQ(c.missionDone[3], 1);
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder must exist before the log is opened in it. Paths given to the game use
    // backslashes, while the test reads the same files with forward slashes.
    std::filesystem::create_directory("dat");
    OpenLog("dat\\kvl2.log", "Log created....");
  }
  ScopedTempDir dir_;
};

TEST_F(ConfigFileTest, MissingOrDamagedFilesGiveDefaults) {
  ConfigBlock defaults;
  SetConfigDefaults(defaults);
  ConfigBlock b;
  EXPECT_EQ(ReadConfigFile("dat\\kvl2.cfg", b), 0);
  EXPECT_EQ(Image(b), Image(defaults));
  EXPECT_EQ(ReadTestFile("dat/kvl2.log"), "Log created....\n");  // silently
  ConfigBlock changed = defaults;
  // Makes the file differ from the defaults, so a damaged file that was accepted after all would
  // show in the image.
  changed.nextPilotId = 9;
  std::string good = Image(changed);
  // Sizes 0, 100, 2695, 2697 and 5392: one byte too few or too many is enough for the whole file
  // to be refused.
  const std::string damaged[] = {"", good.substr(0, 100), good.substr(0, 2695), good + "x",
                                 good + good};
  for (const std::string& file : damaged) {
    WriteTestFile("dat/kvl2.cfg", file);
    EXPECT_EQ(ReadConfigFile("dat\\kvl2.cfg", b), 0) << file.size();
    EXPECT_EQ(Image(b), Image(defaults)) << file.size();
  }
  EXPECT_NE(ReadTestFile("dat/kvl2.log").find("dat\\kvl2.cfg is damaged (2695 bytes)"),
            std::string::npos);
}

TEST_F(ConfigFileTest, SaveAndLoadBack) {
  ConfigBlock b;
  SetConfigDefaults(b);
  b.lastRequest.weather = 4;
  b.musicVolume = 0.25;
  ASSERT_EQ(WriteConfigFile("dat\\kvl2.cfg", b), 1);
  EXPECT_EQ(ReadTestFile("dat/kvl2.cfg").size(), 2696u);
  ConfigBlock c;
  ASSERT_EQ(ReadConfigFile("dat\\kvl2.cfg", c), 1);
  EXPECT_EQ(Image(c), Image(b));
  // A missing folder makes the write fail with 0 and a line in the log.
  EXPECT_EQ(WriteConfigFile("nofolder\\kvl2.cfg", b), 0);
  EXPECT_NE(ReadTestFile("dat/kvl2.log").find("Could not write nofolder\\kvl2.cfg"),
            std::string::npos);
}

TEST_F(ConfigFileTest, KilledWhileWritingLeavesOldOrNew) {
  ConfigBlock a, b;
  SetConfigDefaults(a);
  SetConfigDefaults(b);
  // The two blocks must differ, and the first is written before the loop so that a complete old
  // file exists from the start.
  b.nextPilotId = 12345;
  ASSERT_EQ(WriteConfigFile("dat\\kvl2.cfg", a), 1);
  for (int round = 0; round < 5; ++round) {
    pid_t pid = ::fork();
    // The child never leaves this loop, so it can't run on into the rest of the test. It ends by
    // SIGKILL, which it can't catch, after 2 to 8 ms depending on the round.
    if (pid == 0) {
      for (;;) {
        WriteConfigFile("dat\\kvl2.cfg", b);
        WriteConfigFile("dat\\kvl2.cfg", a);
      }
    }
    ::usleep(2000 + 1500 * round);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Read after waitpid, when the child is gone and can no longer change the file.
    std::string img = ReadTestFile("dat/kvl2.cfg");
    EXPECT_TRUE(img == Image(a) || img == Image(b)) << img.size();
  }
}

}  // namespace
