/*
 * Checks the log file and the on-screen message ring. The log tests open a file in a temporary
 * directory, write to it, in one case from many threads, and compare the bytes read back. The
 * message tests add texts and call DrawFrame, where one call stands for one frame: it draws the
 * live messages and ages them. The ring is global, so these tests reset it before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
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
  // The percent signs show that the text is not used as a format string, which would read
  // arguments that do not exist.
  Log("100% done %s %d");
  Log("couldn\xB4t");
  EXPECT_EQ(ReadTestFile("dat/kvl2.log"), "Log created....\n100% done %s %d\ncouldn\xB4t\n");
}

TEST(Log, LongPathIsCutToItsCapacity) {
  ScopedTempDir dir;
  // 63 of the 100 characters are kept, so the file is looked up under the shortened name.
  std::string longName(100, 'x');
  OpenLog(longName.c_str(), "first");
  EXPECT_EQ(ReadTestFile(std::string(63, 'x')), "first\n");
}

// Lines longer than the stdio buffer reach the file in several writes, so
// only the log's own lock keeps one writer's pieces together.
TEST(Log, LinesFromManyThreadsNeverInterleave) {
  ScopedTempDir dir;
  OpenLog("t.log", "start");
  constexpr int kWriters = 8, kLinesEach = 25;
  constexpr size_t kLineLength = 20000;
  std::vector<std::string> texts;
  // Each writer repeats its own letter, so a foreign piece inside a line makes it differ from the
  // expected text.
  for (int w = 0; w < kWriters; ++w) texts.push_back(std::string(kLineLength, char('a' + w)));

  testing::internal::CaptureStdout();  // the echo would flood the test's output
  std::atomic<int> ready{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop changes it while the threads run. The threads wait
    // until all 8 have started, so that they really write at the same time.
    writers.emplace_back([&, w] {
      ++ready;
      while (ready.load() < kWriters) std::this_thread::yield();
      for (int i = 0; i < kLinesEach; ++i) Log(texts[size_t(w)].c_str());
    });
  }
  // The threads must finish before the capture ends and the file is read, or late lines would be
  // missing.
  for (std::thread& t : writers) t.join();
  const std::string echoed = testing::internal::GetCapturedStdout();
  const std::string file = ReadTestFile("t.log");
  // This stops the test if the first line is missing, because substr(6) below throws on a shorter
  // file. The capture began after OpenLog, so the echoed text has no such line to remove.
  ASSERT_EQ(file.compare(0, 6, "start\n"), 0);

  struct Output {
    const char* name;
    std::string_view text;
  } outputs[] = {{"log file", std::string_view(file).substr(6)}, {"standard output", echoed}};
  for (const Output& o : outputs) {
    int perWriter[kWriters] = {};
    int broken = 0;
    for (size_t pos = 0; pos < o.text.size();) {
      size_t nl = o.text.find('\n', pos);
      if (nl == std::string_view::npos) nl = o.text.size();
      std::string_view line = o.text.substr(pos, nl - pos);
      // The first letter names the writer whose text the line must equal in full. An empty line
      // gets -1 and counts as broken.
      int w = line.empty() ? -1 : line[0] - 'a';
      if (w >= 0 && w < kWriters && line == texts[size_t(w)])
        ++perWriter[w];
      else
        ++broken;
      pos = nl + 1;
    }
    EXPECT_EQ(broken, 0) << o.name;
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(perWriter[w], kLinesEach) << o.name << " " << w;
  }
}

// The text is copied into a string, so the results stay usable after the ring reuses the slot.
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
  // A full ring refuses the new message and does not push out the oldest.
  EXPECT_EQ(AddMessage("m"), 0);
  // After these frames one more draw remains, so the ring is still full and refuses a message.
  // Slots become free after a message has been drawn kMessageLifetime times.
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
  // Rows run from the oldest message down, 12 apart: 299, 311 and 323.
  EXPECT_EQ(first[0], (std::pair<int, std::string>{299, "one"}));
  EXPECT_EQ(first[1].first, 311);
  EXPECT_EQ(first[2].first, 323);
  EXPECT_EQ(first[2].second, std::string(127, 'z'));
  // With the draw above this makes 20 frames, so the late message outlives the first three by 20.
  for (int f = 1; f < 20; ++f) DrawFrame();
  AddMessage("late");
  for (int f = 20; f < kMessageLifetime; ++f) EXPECT_EQ(DrawFrame().size(), 4u);
  auto after = DrawFrame();  // the three older ones expired together
  ASSERT_EQ(after.size(), 1u);
  // The remaining message moves up to the first row, since rows follow the live messages and not
  // the slots.
  EXPECT_EQ(after[0], (std::pair<int, std::string>{299, "late"}));
  ResetMessages();
}

}  // namespace
