#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/TestSupport.h"

namespace {

TEST(Log, OpenLogTruncatesAndLogAppendsVerbatim) {
  ScopedTempDir dir;
  WriteTestFile("dat/kvl2.log", "old contents\nmore\n");
  OpenLog("dat\\kvl2.log", "Log created....");
  EXPECT_EQ(ReadTestFile("dat/kvl2.log"), "Log created....\n");
  Log("100% done %s %d");
  Log("couldn\xB4t");
  EXPECT_EQ(ReadTestFile("dat/kvl2.log"), "Log created....\n100% done %s %d\ncouldn\xB4t\n");
}

TEST(Log, LongPathIsCutToItsCapacity) {
  ScopedTempDir dir;
  std::string longName(100, 'x');
  OpenLog(longName.c_str(), "first");
  EXPECT_EQ(ReadTestFile(std::string(63, 'x')), "first\n");
}

TEST(Log, LinesFromTwoThreadsNeverInterleave) {
  ScopedTempDir dir;
  OpenLog("t.log", "start");
  std::string a(300, 'a'), b(300, 'b');
  auto writer = [](const std::string& s) {
    for (int i = 0; i < 200; ++i) Log(s.c_str());
  };
  std::thread t1(writer, a), t2(writer, b);
  t1.join();
  t2.join();
  std::string all = ReadTestFile("t.log");
  size_t pos = all.find('\n') + 1;
  int lines = 0;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    std::string line = all.substr(pos, nl - pos);
    EXPECT_TRUE(line == a || line == b);
    pos = nl + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 400);
}

std::vector<std::pair<int, std::string>> DrawFrame() {
  std::vector<std::pair<int, std::string>> drawn;
  VisitAndAgeMessages([&](int x, int y, const char* text) {
    EXPECT_EQ(x, 424);
    drawn.push_back({y, text});
  });
  return drawn;
}

TEST(Messages, RingHoldsNineteenAndFreesAfterLifetime) {
  ResetMessages();
  for (int i = 0; i < 19; ++i) EXPECT_EQ(AddMessage("m"), 1);
  EXPECT_EQ(AddMessage("m"), 0);
  for (int f = 0; f < kMessageLifetime - 1; ++f) EXPECT_EQ(DrawFrame().size(), 19u);
  EXPECT_EQ(AddMessage("m"), 0);
  EXPECT_EQ(DrawFrame().size(), 19u);  // the last frame still draws them
  EXPECT_TRUE(DrawFrame().empty());
  EXPECT_EQ(AddMessage("m"), 1);
  ResetMessages();
}

TEST(Messages, LayoutExpiryOrderAndLongText) {
  ResetMessages();
  AddMessage("one");
  AddMessage("two");
  AddMessage(std::string(300, 'z').c_str());
  auto first = DrawFrame();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], (std::pair<int, std::string>{299, "one"}));
  EXPECT_EQ(first[1].first, 311);
  EXPECT_EQ(first[2].first, 323);
  EXPECT_EQ(first[2].second, std::string(127, 'z'));
  for (int f = 1; f < 20; ++f) DrawFrame();
  AddMessage("late");
  for (int f = 20; f < kMessageLifetime; ++f) EXPECT_EQ(DrawFrame().size(), 4u);
  auto after = DrawFrame();  // the three older ones expired together
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], (std::pair<int, std::string>{299, "late"}));
  ResetMessages();
}

}  // namespace
