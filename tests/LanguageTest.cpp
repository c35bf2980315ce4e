/*
 * Checks that the language table loads from an ini file, answers by id and refuses incomplete
 * files. CompleteFile generates the ini text from the same row tables the loader fills, so a new
 * row is covered without a change here. Tests write that text into a temporary directory, load it
 * into the global gLanguage and compare the texts or the exact log contents. A separate test
 * covers the mapping from file name to language number.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "tests/TestSupport.h"

namespace {

// A complete language file in which every text names its group and key.
std::string CompleteFile(const std::string& skipGroup = "", const std::string& skipKey = "",
                         const std::string& replacement = "") {
  // A group header is written whenever the group differs from the row before, so the output
  // follows the table's order.
  std::string out, group;
  for (const LanguageTextRow& row : gLanguageTextRows) {
    if (group != row.group) {
      group = row.group;
      out += "[" + group + "]\r\n";
    }
    std::string value = std::string(row.group) + "." + row.key;
    if (row.group == skipGroup && row.key == skipKey) {
      // An empty replacement drops the row; any other text takes the place of its value. With the
      // default arguments no row matches and the file is complete.
      if (replacement.empty()) continue;
      value = replacement;
    }
    out += std::string(row.key) + "=" + value + "\r\n";
  }
  out += "[Headlines]\r\n";
  for (const HeadlineRow& row : gHeadlineRows) {
    if (skipGroup == "Headlines" && row.key == skipKey) continue;
    // The value is 100 plus the id, so a result shows which row it came from.
    out += std::string(row.key) + "=" + std::to_string(100 + row.id) + "\r\n";
  }
  return out;
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory has to exist before the log is opened inside it.
    std::filesystem::create_directory("dat");
    OpenLog("dat\\kvl2.log", "Log created....");
  }
  std::string LogText() { return ReadTestFile("dat/kvl2.log"); }
  ScopedTempDir dir_;
};

TEST_F(LanguageTest, LoadsEveryRowAndAnswersById) {
  WriteTestFile("dat/language.ini", CompleteFile());
  ASSERT_EQ(gLanguage.Load("dat\\language.ini"), 1);
  EXPECT_STREQ(gLanguage.Text(TXT_Litter), "Briefing.Litter");
  // The ids count, not the row positions.
  EXPECT_STREQ(gLanguage.Text(17), "ErrorMessages.HelicopterDamagedBecauseOfCollision");
  EXPECT_STREQ(gLanguage.Text(18), "ErrorMessages.PilotDeadCampaignTerminated");
  EXPECT_STREQ(gLanguage.Text(45), "MissionOutcome.FreeFlightMission");
  // 53 stands twice: the first row answers.
  EXPECT_STREQ(gLanguage.Text(53), "ErrorMessages.TotalCrash");
  // Ids without a row, negative ones included, answer "ERROR" and not null. The headline lookups
  // below answer 0 instead.
  for (int id : {209, -1, 5000, 96, 98}) EXPECT_STREQ(gLanguage.Text(id), "ERROR") << id;
  EXPECT_EQ(gLanguage.HeadlinePos(HL_HiScoreY), 125);
  // Ids 2 and 4 read the same key.
  EXPECT_EQ(gLanguage.HeadlinePos(2), 102);
  EXPECT_EQ(gLanguage.HeadlinePos(4), 102);
  EXPECT_EQ(gLanguage.HeadlinePos(26), 0);
  EXPECT_EQ(gLanguage.HeadlinePos(-3), 0);
}

TEST_F(LanguageTest, RefusesIncompleteFiles) {
  // A value that reads "ERROR" counts as a missing key. In "\xB4t" the escape ends before the t,
  // which is no hex digit.
  struct Case {
    const char *group, *key, *replacement, *logLine;
  } cases[] = {
      {"Briefing", "Litter", "",
       "Error in language-file: dat\\language.ini. Couldn\xB4t find key Litter in group Briefing"},
      {"Damages", "TotalCrash", "",
       "Error in language-file: dat\\language.ini. Couldn\xB4t find key TotalCrash in group "
       "Damages"},
      {"Console", "GamePaused", "ERROR",
       "Error in language-file: dat\\language.ini. Couldn\xB4t find key GamePaused in group "
       "Console"},
      {"Headlines", "HiScoreX", "",
       "Error in language-file: dat\\language.ini. Couldn\xB4t find key HiScoreX in group "
       "Headlines"},
  };
  for (const Case& c : cases) {
    OpenLog("dat\\kvl2.log", "Log created....");
    WriteTestFile("dat/language.ini", CompleteFile(c.group, c.key, c.replacement));
    EXPECT_EQ(gLanguage.Load("dat\\language.ini"), 0) << c.key;
    // The whole log is compared, so loading must write exactly one line for the missing key.
    EXPECT_EQ(LogText(), std::string("Log created....\n") + c.logLine + "\n") << c.key;
  }
}

TEST_F(LanguageTest, MissingFileIsLogged) {
  EXPECT_EQ(gLanguage.Load("dat\\none.ini"), 0);
  EXPECT_EQ(LogText(), "Log created....\nLanguage file not found (dat\\none.ini)\n");
  // A name from the ini file may not point outside the installation.
  WriteTestFile("outside.ini", CompleteFile());
  EXPECT_EQ(gLanguage.Load("..\\outside.ini"), 0);
}

TEST_F(LanguageTest, LongTextsAreCut) {
  // Of the 400 characters 127 are kept, and the load still succeeds.
  WriteTestFile("dat/language.ini", CompleteFile("Common", "Yes", std::string(400, 'y')));
  ASSERT_EQ(gLanguage.Load("dat\\language.ini"), 1);
  EXPECT_EQ(std::string(gLanguage.Text(TXT_Yes)), std::string(127, 'y'));
}

// Case and the backslash both count. Unknown, empty and null names fall back to 0, the number of
// language.ini.
TEST(LanguageOfFile, OnlyTheExactNamesSelectALanguage) {
  const std::pair<const char*, int> cases[] = {
      {"dat\\language.ini", 0}, {"dat\\french.ini", 1},  {"dat\\german.ini", 2},
      {"dat\\spanish.ini", 3},  {"dat\\italian.ini", 4}, {"dat\\German.ini", 0},
      {"dat\\Italian.ini", 0},  {"dat/german.ini", 0},   {"", 0},
      {nullptr, 0}};
  // Streaming a null char pointer is undefined, so the message substitutes a word.
  for (auto [name, want] : cases) EXPECT_EQ(LanguageOfFile(name), want) << (name ? name : "null");
}

}  // namespace
