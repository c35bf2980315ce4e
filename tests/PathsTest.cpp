/*
 * These tests build a small installation in a temporary directory and look files up in it by
 * Windows-style names. ResolveGamePath turns such a name into a host path, matching each component
 * without regard to case and refusing names from data files that lead outside. The reading,
 * existence and atomic writing helpers are then tried with names that need the same matching.
 * FoldCrLf is tested by itself and touches no file.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "tests/TestSupport.h"

namespace {

// One name to resolve. The host field is compared only for accepted names, so refused rows leave
// it empty.
struct ResolveCase {
  const char* gamePath;
  PathSource source;
  bool accepted;
  const char* host;  // expected host path when accepted
};

class PathsTest : public ::testing::Test {
 protected:
  // Twin and twin differ only in case and hold different text, so the text read back tells which
  // one was chosen. This needs a file system that keeps the two apart.
  void SetUp() override {
    WriteTestFile("Dat/Kvl2.INI", "x");
    WriteTestFile("models/heli.bsp", "x");
    WriteTestFile("Twin/a.txt", "upper");
    WriteTestFile("twin/a.txt", "lower");
  }
  ScopedTempDir dir_;
};

TEST_F(PathsTest, ResolvesWindowsStylePaths) {
  // Both slashes separate components, and empty or "." components vanish. For TWIN neither folder
  // matches exactly, so the smaller name in byte order wins: "Twin", as 'T' sorts before 't'. The
  // source decides about absolute paths: "/tmp" is accepted from code, while "/etc/passwd" is
  // refused from data.
  const ResolveCase cases[] = {
      {"dat\\kvl2.ini", PathSource::Code, true, "Dat/Kvl2.INI"},
      {"DAT\\KVL2.ini", PathSource::Data, true, "Dat/Kvl2.INI"},
      {"models/heli.bsp", PathSource::Data, true, "models/heli.bsp"},
      {"models\\\\.\\heli.bsp", PathSource::Data, true, "models/heli.bsp"},
      // Missing components are kept as written, below the matched part.
      {"dat\\new.log", PathSource::Code, true, "Dat/new.log"},
      {"nothere\\x\\y.txt", PathSource::Data, true, "nothere/x/y.txt"},
      // Two names differing only in case: the exact one, else the smallest.
      {"twin\\a.txt", PathSource::Data, true, "twin/a.txt"},
      {"TWIN\\a.txt", PathSource::Data, true, "Twin/a.txt"},
      // Names from data files may not leave the installation.
      {"..\\secret", PathSource::Data, false, ""},
      {"models\\..\\..\\x", PathSource::Data, false, ""},
      {"\\etc\\passwd", PathSource::Data, false, ""},
      {"/etc/passwd", PathSource::Data, false, ""},
      {"C:\\windows\\win.ini", PathSource::Data, false, ""},
      {"", PathSource::Data, false, ""},
      {"/tmp", PathSource::Code, true, "/tmp"},
  };
  for (const ResolveCase& c : cases) {
    std::string out;
    EXPECT_EQ(ResolveGamePath(c.gamePath, c.source, out), c.accepted) << c.gamePath;
    if (c.accepted) EXPECT_EQ(out, c.host) << c.gamePath;
  }
}

TEST_F(PathsTest, OpensAndReadsThroughTheResolver) {
  std::string bytes;
  // TWIN again resolves to Twin, whose file says "upper".
  ASSERT_TRUE(ReadWholeFile("TWIN\\A.TXT", bytes, PathSource::Data));
  EXPECT_EQ(bytes, "upper");
  EXPECT_FALSE(ReadWholeFile("..\\x", bytes, PathSource::Data));
  EXPECT_TRUE(GameFileExists("MODELS\\HELI.BSP", PathSource::Data));
}

// The folder "dat" is matched to the existing "Dat", while the new file keeps its name as written.
// The second, shorter text must leave nothing of the first behind, and the temporary file must be
// gone. A missing folder is not created: the call returns 0.
TEST_F(PathsTest, AtomicWriteReplacesWholeFile) {
  ASSERT_EQ(WriteFileAtomic("dat\\kvl2.cfg", "abc", 3), 1);
  EXPECT_EQ(ReadTestFile("Dat/kvl2.cfg"), "abc");
  ASSERT_EQ(WriteFileAtomic("dat\\kvl2.cfg", "xy", 2), 1);
  EXPECT_EQ(ReadTestFile("Dat/kvl2.cfg"), "xy");
  EXPECT_FALSE(std::filesystem::exists("Dat/kvl2.cfg.tmp"));
  EXPECT_EQ(WriteFileAtomic("nofolder\\x.cfg", "xy", 2), 0);
}

// A lone carriage return stays, as does a pair in reverse order. The text is folded in one pass:
// "\r\r\n" becomes "\r\n", and the pair formed that way is not folded again.
TEST(FoldCrLf, FoldsOnlyPairs) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\rb"}, {"a\n\rb", "a\n\rb"},
      {"\r\r\n", "\r\n"},       {"", ""},         {"\r", "\r"}};
  // Takes a copy of each pair, because FoldCrLf changes its argument in place and the table is
  // const.
  for (auto [in, want] : cases) {
    FoldCrLf(in);
    EXPECT_EQ(in, want);
  }
}

}  // namespace
