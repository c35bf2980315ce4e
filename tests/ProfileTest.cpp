/*
 * Checks reading settings from an ini file through the Win32-style profile functions. The fixture
 * writes one small file full of awkward lines into a temporary directory, and the tests look up
 * strings and integers in it, in a file that does not exist, and through the number parser alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Profile.h"
#include "tests/TestSupport.h"

namespace {

// Mixes CRLF and LF line ends, padded names and values, a key before any section, and repeated
// keys and sections that differ in case.
const char kIni[] =
    "; a comment\r\n"
    "orphan=before any section\r\n"
    "[Setup]\r\n"
    "  LanguageFile =  dat\\german.ini  \r\n"
    "Width=800\r\n"
    "Height = -12abc\r\n"
    "Bpp=x16\r\n"
    "Empty=\r\n"
    "; Width=1024\r\n"
    "width=1280\r\n"
    "[ other ]\r\n"
    "Key=Other value\n"
    "[setup]\n"
    "Device=3\n";

class ProfileTest : public ::testing::Test {
 protected:
  // Written with a forward slash but read back with a backslash, so the lookup has to accept
  // either separator.
  void SetUp() override { WriteTestFile("dat/kvl2.ini", kIni); }
  ScopedTempDir dir_;
};

TEST_F(ProfileTest, StringReads) {
  struct Case {
    const char *section, *key, *def;
    int size;
    const char* want;
  } cases[] = {
      {"Setup", "LanguageFile", "d", 256, "dat\\german.ini"},
      {"SETUP", "languagefile", "d", 256, "dat\\german.ini"},
      {"Setup", "LanguageFile", "d", 4, "dat"},  // cut to size - 1
      {"Setup", "LanguageFile", "d", 1, ""},
      {"Setup", "Missing", "dat\\language.ini", 256, "dat\\language.ini"},
      {"Setup", "Missing", "  padded  ", 256, "padded"},
      {"Setup", "Empty", "d", 256, ""},
      {"Other", "Key", "d", 256, "Other value"},
      {"Setup", "orphan", "d", 256, "d"},
      // The first section of a name wins, as the profile functions do.
      {"Setup", "Device", "none", 256, "none"},
  };
  for (const Case& c : cases) {
    char buf[256];
    // The result is the length copied without the terminator: size 4 leaves room for "dat" and
    // returns 3.
    int n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, "dat\\kvl2.ini");
    EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
  }
}

TEST_F(ProfileTest, IntegerReads) {
  // The default serves a missing key only. A key that is present but empty or not numeric gives 0,
  // and "-12abc" is read up to the first letter, giving -12.
  struct Case {
    const char* key;
    int def, want;
  } cases[] = {
      {"Width", 640, 800},  // first key wins over the later "width"
      {"Height", 480, -12}, {"Bpp", 16, 0}, {"Empty", 5, 0}, {"Missing", 9999999, 9999999},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("Setup", c.key, c.def, "dat\\kvl2.ini"), c.want) << c.key;
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("Setup", "Width", "640", buf, sizeof buf, "dat\\none.ini"), 3);
  EXPECT_STREQ(buf, "640");
  EXPECT_EQ(GetPrivateProfileInt("Setup", "Width", 640, "dat\\none.ini"), 640);
}

TEST(ProfileTextToInt, Overflow) {
  // Values too large for an int stop at its limits instead of wrapping. The lower limit is written
  // as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(ProfileTextToInt("99999999999"), 2147483647);
  EXPECT_EQ(ProfileTextToInt("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(ProfileTextToInt("+7"), 7);
}

}  // namespace
