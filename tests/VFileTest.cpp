/*
 * Checks reading through one interface files that lie loose on disk or inside a pack. A test
 * writes a pack, or directory bytes built by hand, to dat/kvl2.dat, hands it to vassign, then
 * opens names with vopen and compares what the readers return. The assigned pack is state shared
 * by later vopen calls, so the pack file is written before vassign and released in TearDown. The
 * reading rules run twice, from a pack entry and from a disk file; the packer's own bytes are
 * checked without the fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "tests/TestSupport.h"
#include "tools/PackWriter.h"

namespace {

// Reads a file whole through vread.
std::string ReadAll(VFILE* f) {
  std::string out;
  char buf[7];  // small on purpose: many reads per file
  size_t n;
  while ((n = vread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

// Collects pieces until vgets returns null. n is the whole buffer, so a piece holds at most n - 1
// characters, and whatever follows a NUL inside it is lost in the copy.
std::vector<std::string> Lines(VFILE* f, int n) {
  std::vector<std::string> out;
  std::vector<char> buf(n);
  while (vgets(buf.data(), n, f)) out.emplace_back(buf.data());
  return out;
}

// Writes v low byte first over four bytes that s must already hold; it never grows the string.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A raw directory entry, for directories the writer would never produce.
std::string RawEntry(const std::string& name, uint32_t start, uint32_t end) {
  std::string e(256, '\0');
  // Replaces as many characters as it copies, at most 248, so e stays 256 bytes and the two
  // offsets keep their places. A name of 248 characters fills its field and leaves no NUL.
  e.replace(0, name.size() < 248 ? name.size() : 248, name, 0, 248);
  PutU32(e, 248, start);
  PutU32(e, 252, end);
  return e;
}

std::string U32(uint32_t v) {
  std::string s(4, '\0');
  PutU32(s, 0, v);
  return s;
}

int LogLineCount() {
  std::string log = ReadTestFile("dat/kvl2.log");
  int lines = 0;
  for (char c : log) lines += c == '\n';
  return lines - 1;  // without the first line
}

class VFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("dat");
    OpenLog("dat\\kvl2.log", "test log");
  }
  void TearDown() override {
    vrelease();
    OpenLog("", "");  // no log path outside this folder's lifetime
  }
  // Writes to the one pack path and assigns it, so a second call in a test replaces the first
  // pack. A failed ASSERT leaves only this helper: the calling test is marked as failed but goes
  // on.
  void AssignPack(const std::vector<std::pair<std::string, std::string>>& entries) {
    PackWriter pack;
    for (const auto& [name, bytes] : entries) ASSERT_TRUE(pack.Add(name, bytes));
    ASSERT_TRUE(pack.Write("dat/kvl2.dat"));
    ASSERT_EQ(vassign(kDataFileName), 1);
  }
  ScopedTempDir dir_;
};

TEST_F(VFileTest, OpenFindsTheRightSource) {
  WriteTestFile("lists/both.txt", "disk copy");
  std::filesystem::create_directories("models");
  AssignPack({{"lists\\both.txt", "pack copy"},
              {"lists\\packonly.txt", "packed"},
              {"models\\heli.bsp", "mesh"},
              {"Twin\\A.txt", "first"},
              {"twin\\a.TXT", "second"},
              {"models", "entry named like a disk folder"}});
  // The same folder, reached through "..": a name from data may not say so.
  std::string viaParent =
      "..\\" + std::filesystem::path(dir_.Path()).filename().string() + "\\lists\\both.txt";

  struct Case {
    std::string name;
    const char* mode;
    const char* content;  // null: vopen fails
  };
  // The rows run in order in one folder. The writing rows come last because they leave disk files
  // behind: once the "a" row has run, reading lists\packonly.txt would find the empty disk file
  // before the packed one.
  const Case cases[] = {
      {"lists\\both.txt", "r", "disk copy"},
      {"lists\\both.txt", "rb", "disk copy"},
      {"LISTS\\BOTH.TXT", "r", "disk copy"},
      {"lists\\packonly.txt", "r", "packed"},
      {"LISTS\\PackOnly.TXT", "rb", "packed"},
      {"lists/packonly.txt", "r", nullptr},  // slash where the entry has a backslash
      {"lists\\packonly.txt ", "r", nullptr},
      {"lists\\missing.txt", "r", nullptr},
      {"twin\\a.txt", "r", "first"},  // the first match in stored order
      {"models", "r", "entry named like a disk folder"},  // a folder is not a file
      {viaParent, "r", nullptr},
      {"", "r", nullptr},
      // Writing modes never open a pack entry: without a disk folder nothing
      // opens, with one a new empty disk file does.
      {"nofolder\\heli.bsp", "w", nullptr},
      {"models\\heli.bsp", "w", ""},
      {"lists\\packonly.txt", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.mode);
    VFILE* f = vopen(c.name.c_str(), c.mode);
    if (!c.content) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), c.content);
    vclose(f);
  }
  EXPECT_EQ(vopen(nullptr, "r"), nullptr);
  EXPECT_EQ(vopen("lists\\packonly.txt", nullptr), nullptr);
}

TEST_F(VFileTest, CorruptDirectoriesFailCleanly) {
  const std::string data = "0123456789";
  struct Case {
    const char* what;
    std::string bytes;
    int assigned;
    int logLines;
    std::string findName;  // with its expected content (null: not found)
    const char* content;
  };
  // The data begins after the count and two entries: 4 + 512 = 516. With a single entry it begins
  // at 4 + 256 = 260.
  const uint32_t dataAt = 4 + 256 * 2;
  // A directory that cannot be whole rejects the pack with one log line, while a bad entry costs
  // one line and only itself; hence the rows that look up "bad" and then "good" in the same bytes.
  // The data is 10 bytes long, so an end at dataAt + 10 still fits and dataAt + 11 is one too far.
  // A count of 2^32 - 1 would be -1 as a signed 32-bit number and pass under an upper limit. The
  // unterminated name is cut to 247 characters.
  const Case cases[] = {
      {"shorter than the count", "ab", 0, 1, "a", nullptr},
      {"count too large", U32(1000) + RawEntry("a", 260, 260), 0, 1, "a", nullptr},
      {"count of 2^32 - 1", U32(0xFFFFFFFFu) + RawEntry("a", 260, 260), 0, 1, "a", nullptr},
      {"truncated directory", U32(2) + RawEntry("a", 260, 260) + std::string(100, 'x'), 0, 1,
       "a", nullptr},
      {"empty directory", U32(0), 1, 0, "a", nullptr},
      {"start beyond end",
       U32(2) + RawEntry("bad", dataAt + 5, dataAt + 4) + RawEntry("good", dataAt, dataAt + 4) +
           data,
       1, 1, "bad", nullptr},
      {"good entry beside a bad one",
       U32(2) + RawEntry("bad", dataAt + 5, dataAt + 4) + RawEntry("good", dataAt, dataAt + 4) +
           data,
       1, 1, "good", "0123"},
      {"end beyond the file",
       U32(2) + RawEntry("bad", dataAt, dataAt + 11) + RawEntry("good", dataAt + 6, dataAt + 10) +
           data,
       1, 1, "bad", nullptr},
      {"entry ending at the file's end",
       U32(2) + RawEntry("bad", dataAt, dataAt + 11) + RawEntry("good", dataAt + 6, dataAt + 10) +
           data,
       1, 1, "good", "6789"},
      {"unterminated name", U32(1) + RawEntry(std::string(248, 'n'), 260, 263) + "abc", 1, 0,
       std::string(247, 'n'), "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile("dat/kvl2.dat", c.bytes);
    int before = LogLineCount();
    EXPECT_EQ(vassign(kDataFileName), c.assigned);
    EXPECT_EQ(LogLineCount() - before, c.logLines);
    VFILE* f = vopen(c.findName.c_str(), "rb");
    if (!c.content) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(ReadAll(f), c.content);
      vclose(f);
    }
  }
}

TEST_F(VFileTest, UnopenablePackLeavesDiskFilesOnly) {
  AssignPack({{"a.txt", "packed"}});
  WriteTestFile("b.txt", "loose");
  // A failed assignment also drops the pack assigned before, so a.txt no longer opens.
  EXPECT_EQ(vassign("dat\\missing.dat"), 0);
  EXPECT_EQ(vopen("a.txt", "r"), nullptr);
  VFILE* f = vopen("b.txt", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "loose");
  vclose(f);
}

TEST_F(VFileTest, EntriesOpenWhenThePackGoesReadAsEmpty) {
  AssignPack({{"a.txt", "line\n"}});
  VFILE* f = vopen("a.txt", "r");
  ASSERT_NE(f, nullptr);
  // Overwrites and reassigns the same pack file while f is open. f must show neither its old text
  // nor bytes of the new pack: it acts as if at its end, and still closes with 0.
  AssignPack({{"b.txt", "other"}});
  char buf[16];
  EXPECT_EQ(vgets(buf, sizeof buf, f), nullptr);
  EXPECT_EQ(vread(buf, 1, 4, f), 0u);
  EXPECT_NE(veof(f), 0);
  EXPECT_EQ(vclose(f), 0);
}

TEST_F(VFileTest, ClosedRecordsAreReusedMostRecentFirst) {
  AssignPack({{"a", "1"}, {"b", "2"}});
  VFILE* a = vopen("a", "r");
  VFILE* b = vopen("b", "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, a);
  EXPECT_EQ(vclose(a), 0);
  EXPECT_EQ(vclose(b), 0);
  EXPECT_EQ(vclose(b), EOF);  // a second close is refused, not queued twice
  // b was closed last, so it comes back first. Had it been queued twice, both opens would return b
  // and the two readers would share one position.
  VFILE* first = vopen("a", "r");
  VFILE* second = vopen("b", "r");
  EXPECT_EQ(first, b);
  EXPECT_EQ(second, a);
  EXPECT_EQ(ReadAll(first), "1");
  EXPECT_EQ(ReadAll(second), "2");
  vclose(first);
  vclose(second);
}

TEST_F(VFileTest, AlternatingReadersKeepTheirOwnPositions) {
  AssignPack({{"one.txt", "a1\r\na2\r\na3\r\n"}, {"two.txt", "b1\nb2\nb3"}});
  WriteTestFile("three.txt", "c1\r\nc2\r\nc3\r\n");
  const std::pair<const char*, const char*> pairs[] = {{"one.txt", "two.txt"},
                                                       {"one.txt", "three.txt"}};
  for (auto [n1, n2] : pairs) {
    SCOPED_TRACE(n2);
    VFILE* f1 = vopen(n1, "r");
    VFILE* f2 = vopen(n2, "r");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    char x[16], y[16];
    for (int i = 1; i <= 3; ++i) {
      ASSERT_NE(vgets(x, sizeof x, f1), nullptr);
      ASSERT_NE(vgets(y, sizeof y, f2), nullptr);
      EXPECT_EQ(std::string(x), "a" + std::to_string(i) + "\n");
      // Only the digit is compared, since the second file's letter varies and "b3" has no line
      // end.
      EXPECT_EQ(std::string(y).substr(1, 1), std::to_string(i));
    }
    EXPECT_EQ(vgets(x, sizeof x, f1), nullptr);
    EXPECT_EQ(vgets(y, sizeof y, f2), nullptr);
    vclose(f1);
    vclose(f2);
  }
}

// The reading rules hold alike for a pack entry and a disk file.
enum class Source { Pack, Disk };
void PrintTo(Source s, std::ostream* os) { *os << (s == Source::Pack ? "Pack" : "Disk"); }

class VFileReadTest : public VFileTest, public ::testing::WithParamInterface<Source> {
 protected:
  // Opens a file with exactly these bytes from the source under test. Pack
  // entries have neighbours, so any read outside the window would show.
  VFILE* Open(const std::string& bytes, const char* mode = "r") {
    // A disk file wins over a pack entry of the same name, so one left here would hide the entry
    // under test.
    std::filesystem::remove("data/f.txt");
    if (GetParam() == Source::Pack) {
      AssignPack({{"before", "<<<<"}, {"data\\f.txt", bytes}, {"after", ">>>>"}});
    } else {
      WriteTestFile("data/f.txt", bytes);
    }
    VFILE* f = vopen("data\\f.txt", mode);
    // GoogleTest's ASSERT macros return without a value and need a void function, so this is an
    // EXPECT and a failed open still returns null.
    EXPECT_NE(f, nullptr);
    return f;
  }
};

TEST_P(VFileReadTest, EmptyFileEndsAtOnce) {
  VFILE* f = Open("");
  char buf[8];
  EXPECT_EQ(vgets(buf, sizeof buf, f), nullptr);
  vseek(f, 0, 0);
  EXPECT_EQ(veof(f), 0);
  EXPECT_EQ(vread(buf, 1, 1, f), 0u);
  EXPECT_NE(veof(f), 0);
  vclose(f);
}

TEST_P(VFileReadTest, BlockReadsStopAtTheEnd) {
  VFILE* f = Open("hello");
  char buf[16] = {};
  EXPECT_EQ(vread(buf, 1, 5, f), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(veof(f), 0);  // exactly the remaining bytes
  EXPECT_EQ(vread(buf, 1, 1, f), 0u);
  EXPECT_NE(veof(f), 0);

  vseek(f, 0, 0);
  EXPECT_EQ(vread(buf, 2, 3, f), 2u);  // whole items only; the cut sets the flag
  EXPECT_NE(veof(f), 0);

  // size x count beyond the range of size_t must not wrap into a small read.
  vseek(f, 1, 0);
  // With a 64-bit size_t the product is 2^63 * 2 = 2^64, which wraps to 0. One item is far larger
  // than the 4 bytes left, so none is counted, yet the position runs to the end.
  EXPECT_EQ(vread(buf, SIZE_MAX / 2 + 1, 2, f), 0u);
  EXPECT_NE(veof(f), 0);
  EXPECT_EQ(vtell(f), 5);
  vseek(f, 0, 0);
  EXPECT_EQ(vread(buf, 0, 4, f), 0u);
  EXPECT_EQ(vtell(f), 0);

  vseek(f, 3, 0);
  EXPECT_EQ(vgetc(f), 'l');
  EXPECT_EQ(vgetc(f), 'o');
  EXPECT_EQ(veof(f), 0);
  // vgetc gives 0 at the end, just as for a NUL byte, so veof is needed to tell them apart.
  EXPECT_EQ(vgetc(f), 0);
  EXPECT_NE(veof(f), 0);
  vclose(f);
}

TEST_P(VFileReadTest, SeeksClampIntoTheFile) {
  VFILE* f = Open("0123456789");
  struct Case {
    long long offset;
    int origin;
    long long result;
  };
  // Each row starts at position 10, so -3 from origin 1 gives 7. Results stay within 0 and 10, and
  // the sum must not overflow on the way: 10 + LLONG_MAX is beyond long long and still has to end
  // at 10.
  const Case cases[] = {
      {-5, 0, 0},        {5, 2, 10},        {0, 2, 10},        {3, 0, 3},
      {-2, 2, 8},        {-3, 1, 7},        {100, 1, 10},      {LLONG_MIN, 1, 0},
      {LLONG_MAX, 1, 10}, {LLONG_MAX, 0, 10}, {LLONG_MIN, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
    vseek(f, 0, 0);
    char b[16];
    vread(b, 1, sizeof b, f);  // runs into the end: position 10, flag set
    ASSERT_NE(veof(f), 0);
    EXPECT_EQ(vseek(f, c.offset, c.origin), 0);
    EXPECT_EQ(vtell(f), c.result);
    EXPECT_EQ(veof(f), 0);
  }
  EXPECT_NE(vseek(f, 0, 3), 0);
  unsigned char c;
  vseek(f, 4, 0);
  ASSERT_EQ(vread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, '4');
  vclose(f);
}

TEST_P(VFileReadTest, LineReaderFoldsEveryLineEnd) {
  struct Case {
    std::string bytes;
    int n;
    std::vector<std::string> lines;
  };
  // CR LF and LF CR count as one line end, but two equal characters count as two. With n = 4 a
  // call holds three characters; if a line end comes next it is swallowed without storing '\n', so
  // "abc\r\nd" gives "abc" and "d" with no empty line between. In the last row the same call reads
  // "b\n" too, but it lies hidden behind the NUL.
  const Case cases[] = {
      {"a\r\nb\n\rc", 16, {"a\n", "b\n", "c"}},
      {"x\r\ny\r\n", 16, {"x\n", "y\n"}},
      {"a\r\rb\n\nc", 16, {"a\n", "\n", "b\n", "\n", "c"}},
      {"a\rb\n", 16, {"a\n", "b\n"}},
      {"\r\n", 16, {"\n"}},
      {"last", 16, {"last"}},
      // A full buffer: the rest of the line follows on the next call.
      {"abcdefg\n", 4, {"abc", "def", "g\n"}},
      // A line end in the buffer's last byte is consumed, with its partner.
      {"abc\r\nd", 4, {"abc", "d"}},
      {"abc\nd", 4, {"abc", "d"}},
      {"ab\r", 3, {"ab"}},
      {std::string("a\0b\n", 4), 16, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " n=" + std::to_string(c.n));
    VFILE* f = Open(c.bytes);
    EXPECT_EQ(Lines(f, c.n), c.lines);
    EXPECT_NE(veof(f), 0);
    vclose(f);
  }
}

TEST_P(VFileReadTest, WordReaderSplitsAndCutsWords) {
  struct Case {
    std::string bytes;
    int capacity;
    std::vector<std::string> words;  // up to the first empty word
  };
  // A word too long for the buffer keeps its first capacity - 1 characters and the rest is
  // skipped: "abcdefgh ij" with 4 gives "abc" and "ij", not "def". Blank lines give no empty
  // words.
  const Case cases[] = {
      {"  alpha\tbeta\r\ngamma", 32, {"alpha", "beta", "gamma"}},
      {"one\r\n\r\ntwo\n", 32, {"one", "two"}},
      {"a\rb", 32, {"a", "b"}},  // a lone CR takes nothing from the next word
      {"abcdefgh ij", 4, {"abc", "ij"}},
      {"abcdefgh\r\nij", 4, {"abc", "ij"}},
      {"xy", 1, {}},  // no room: words are skipped, and the buffer is empty
      {"", 8, {}},
      {" \t\r\n", 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " cap=" + std::to_string(c.capacity));
    VFILE* f = Open(c.bytes);
    std::vector<std::string> words;
    std::vector<char> buf(c.capacity, 'z');
    // vgetword returns 1 even at the end, so the loop stops on an empty word; the guard ends it
    // should none come.
    for (int guard = 0; guard < 10; ++guard) {
      EXPECT_EQ(vgetword(buf.data(), c.capacity, f), 1);
      if (!buf[0]) break;
      words.emplace_back(buf.data());
    }
    EXPECT_EQ(words, c.words);
    EXPECT_NE(veof(f), 0);
    EXPECT_EQ(vgetword(buf.data(), c.capacity, f), 1);
    EXPECT_EQ(buf[0], '\0');
    vclose(f);
  }
}

TEST_P(VFileReadTest, WordAfterNulEndsEarly) {
  VFILE* f = Open(std::string("ab\0cd", 5));
  char buf[8];
  vgetword(buf, sizeof buf, f);
  EXPECT_STREQ(buf, "ab");
  // This call finds "cd" only because the first one stopped at the NUL instead of reading over it.
  vgetword(buf, sizeof buf, f);
  EXPECT_STREQ(buf, "cd");
  vclose(f);
}

TEST_P(VFileReadTest, SizeIsLearntBySeekingToTheEnd) {
  VFILE* f = Open("abc\r\ndef", "rb");
  vseek(f, 0, 2);
  EXPECT_EQ(vtell(f), 8);
  vseek(f, 0, 0);
  EXPECT_EQ(ReadAll(f), "abc\r\ndef");  // block reads are raw
  vclose(f);
}

INSTANTIATE_TEST_SUITE_P(VFile, VFileReadTest, ::testing::Values(Source::Pack, Source::Disk),
                         [](const auto& info) {
                           return std::string(info.param == Source::Pack ? "Pack" : "Disk");
                         });

TEST(PackWriter, WritesTheDirectoryFieldByField) {
  PackWriter pack;
  EXPECT_TRUE(pack.Add("a\\b.txt", "xyz"));
  EXPECT_TRUE(pack.Add("e", ""));
  // 247 characters is the longest name that leaves room for a NUL in its 248 bytes. Refused names
  // leave no trace: the count below stays 2.
  EXPECT_FALSE(pack.Add(std::string(248, 'n'), "too long a name"));
  EXPECT_FALSE(pack.Add(std::string("a\0b", 3), "NUL in a name"));
  std::string bytes;
  ASSERT_TRUE(pack.Build(bytes));
  // "xyz" runs from 516 to 519, and the empty entry has both its start and its end at 519.
  std::string want = U32(2) + RawEntry("a\\b.txt", 516, 519) + RawEntry("e", 519, 519) + "xyz";
  EXPECT_EQ(bytes, want);
}

}  // namespace
