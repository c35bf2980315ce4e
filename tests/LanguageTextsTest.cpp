/*
 * Checks the built-in language texts against the game code that has to hold and draw them. One
 * test builds the language file for each language, loads it through gLanguage and compares every
 * row with its source text. The others measure the texts directly, alone and joined into lines,
 * against buffer sizes and the glyphs of the fonts. Lengths and glyphs are checked after
 * conversion to code page 1252, where a character is one byte, because the UTF-8 source would
 * count accented letters twice.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/language/Language.h"
#include "platform/Cp1252.h"
#include "tests/TestSupport.h"
#include "tools/LanguageTexts.h"

namespace {

// ASSERT macros need a void function, so a missing or unconvertible text is recorded with
// ADD_FAILURE and the caller goes on with what was converted. The null test comes first to keep
// the converter from a null pointer.
std::string Cp1252Text(int language, const char* group, const char* key) {
  const char* text = DemoLanguageText(language, group, key);
  std::string out;
  if (!text || !Utf8ToCp1252(text, out)) ADD_FAILURE() << language << " " << group << " " << key;
  return out;
}

// Game paths use backslashes, which are ordinary name characters on other hosts. The test writes
// under the converted name and loads under the original one.
std::string HostPath(const char* gamePath) {
  std::string p(gamePath);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Shown in message boxes, not with the front-end fonts.
bool IsMessageBoxText(const LanguageTextRow& row) {
  return std::strcmp(row.group, "Common") == 0 &&
         (std::strcmp(row.key, "CouldNotSetScreenModeMsg") == 0 ||
          std::strcmp(row.key, "KVL2NotInstalledErrorMsg") == 0);
}

TEST(LanguageTexts, EveryFileLoadsIntoTheGameTable) {
  for (int lang = 0; lang < kDemoLanguageCount; ++lang) {
    SCOPED_TRACE(lang);
    std::string file;
    ASSERT_TRUE(BuildLanguageFile(lang, file));
    // Each line feed must follow a carriage return. The test for i > 0 guards the look back when
    // the file starts with a line feed.
    for (size_t i = file.find('\n'); i != std::string::npos; i = file.find('\n', i + 1))
      ASSERT_TRUE(i > 0 && file[i - 1] == '\r') << "bare LF at " << i;

    // A fresh directory per language keeps one language's file from being loaded for another.
    ScopedTempDir dir;
    const char* name = DemoLanguageFileName(lang);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(LanguageOfFile(name), lang);
    WriteTestFile(HostPath(name), file);
    ASSERT_EQ(gLanguage.Load(name), 1);

    for (const LanguageTextRow& row : gLanguageTextRows) {
      EXPECT_NE(row.text[0], '\0') << row.group << " " << row.key;
      // Loading stores the converted texts in the global rows, so they are compared here directly
      // and not through their ids.
      EXPECT_EQ(std::string(row.text), Cp1252Text(lang, row.group, row.key))
          << row.group << " " << row.key;
    }
    // Both TotalCrash rows are in the file; the id answers with the first.
    EXPECT_NE(DemoLanguageText(lang, "Damages", "TotalCrash"), nullptr);
    // Two rows share this id, so comparing by id works for the ErrorMessages text and not for the
    // Damages one.
    EXPECT_EQ(std::string(gLanguage.Text(TXT_TotalCrash)),
              Cp1252Text(lang, "ErrorMessages", "TotalCrash"));
    for (const HeadlineRow& row : gHeadlineRows) {
      int v = gLanguage.HeadlinePos(row.id);
      EXPECT_EQ(v, DemoHeadlineValue(lang, row.key)) << row.key;
      EXPECT_GE(v, 0) << row.key;
      // Keys ending in X must stay below the width of 640, all others below the height of 480.
      EXPECT_LT(v, row.key[std::strlen(row.key) - 1] == 'X' ? 640 : 480) << row.key;
    }
  }
  std::string none;
  // Language numbers end at kDemoLanguageCount - 1, so the count itself is refused.
  EXPECT_FALSE(BuildLanguageFile(kDemoLanguageCount, none));
}

TEST(LanguageTexts, TextsFitTheirSlots) {
  for (int lang = 0; lang < kDemoLanguageCount; ++lang) {
    for (const LanguageTextRow& row : gLanguageTextRows) {
      // The console shows 18 characters after its four blanks; procedure
      // errors are copied into 103-byte slots.
      size_t limit = 127;
      // 127 is the length at which loading cuts a text, so a longer one would lose its end. The
      // 102 below leaves room for the terminator in 103 bytes.
      if (std::strcmp(row.group, "Console") == 0) limit = 18;
      if (std::strcmp(row.group, "ErrorMessages") == 0) limit = 102;
      EXPECT_LE(Cp1252Text(lang, row.group, row.key).size(), limit)
          << lang << " " << row.group << " " << row.key;
    }
  }
}

TEST(LanguageTexts, JoinedLinesFitTheirBuffers) {
  const char* compass[] = {"North", "NorthEast", "East", "SouthEast",
                           "South", "SouthWest", "West", "NorthWest"};
  for (int lang = 0; lang < kDemoLanguageCount; ++lang) {
    SCOPED_TRACE(lang);
    auto t = [lang](const char* group, const char* key) { return Cp1252Text(lang, group, key); };
    // Much larger than the real buffer, so an overlong line is measured in full and not cut to a
    // passing length.
    char line[256];
    // The briefing's wind line has 32 bytes; storms blow up to 30 + 20 kts.
    for (const char* dir : compass) {
      std::snprintf(line, sizeof line, "%.0f %s %.0f %s %s", 30.0, t("Campaign", "To").c_str(),
                    50.0, t("Campaign", "KtsFrom").c_str(), t("Compass", dir).c_str());
      // 31 characters and the terminator fill the 32 bytes. The c_str() pointers above stay valid
      // because their temporary strings live until the snprintf statement ends.
      EXPECT_LE(std::strlen(line), 31u) << line;
    }
    // The debriefing's left rows hold 39 characters.
    std::string left[] = {
        t("MissionOutcome", "Failed"), t("MissionOutcome", "Succesfull"),
        t("MissionOutcome", "PartlySuccesfull"), t("MissionOutcome", "NotCompleted"),
        t("MissionOutcome", "MissionFailedPilotDead"), t("MissionOutcome", "MissionNotCompleted"),
        t("MissionOutcome", "FreeFlightMission"), t("ErrorMessages", "TotalCrash"),
        t("Damages", "NoDamages"),
        "10 " + t("Campaign", "OutOf") + " 10",
        "120 " + t("MissionOutcome", "MinutesBelowEstimated"),
        "120 " + t("MissionOutcome", "MinutesAboveEstimated"),
        t("Damages", "Rotor") + " " + t("Damages", "And") + " " + t("Damages", "3Wheels")};
    // The numbers in the rows take space too: "10 " and " 10" leave 33 of the 39 characters for
    // the words between them.
    for (const std::string& s : left) EXPECT_LE(s.size(), 39u) << s;
    EXPECT_LE(t("Campaign", "EmptySlot").size(), 29u);
    for (const LanguageTextRow& row : gLanguageTextRows) {
      if (std::strcmp(row.group, "MissionTypes") == 0) {
        EXPECT_LE(t(row.group, row.key).size(), 59u) << row.key;
      }
    }
  }
}

TEST(LanguageTexts, FrontEndTextsHaveFontGlyphs) {
  // The glyph order of the front-end font strips.
  std::string order;
  ASSERT_TRUE(Utf8ToCp1252(
      " abcdefghijklmnopqrstuvwxyzæøåABCDEFGHIJKLMNOPQRSTUVWXYZÆØÅ1234567890!\"#¤%&/()=?@+"
      "éäÄëËöÖüÜß'.,:;-\\_ôêâûîÔÊÂÛÎéúáíóýÉÚÁÍÓÝèùàìòÈÙÀÌÒñÑœçÇ",
      order));
  // The length shows that each glyph became one byte. A change to the list needs a new count here.
  ASSERT_EQ(order.size(), 137u);
  for (int lang = 0; lang < kDemoLanguageCount; ++lang) {
    std::string glyphs = Cp1252Text(lang, "Fonts", "BigBlueFontString");
    EXPECT_EQ(glyphs, Cp1252Text(lang, "Fonts", "SmallBlueFontString"));
    for (char c : glyphs) EXPECT_NE(order.find(c), std::string::npos) << lang << " " << c;
    // A space is allowed in texts even if the font string does not list it.
    glyphs += ' ';
    for (const LanguageTextRow& row : gLanguageTextRows) {
      // Console and message box texts are drawn without these fonts, so they may use other
      // characters.
      if (std::strcmp(row.group, "Console") == 0 || IsMessageBoxText(row)) continue;
      std::string text = Cp1252Text(lang, row.group, row.key);
      size_t bad = text.find_first_not_of(glyphs);
      EXPECT_EQ(bad, std::string::npos) << lang << " " << row.key << ": " << Cp1252ToUtf8(text);
    }
  }
}

}  // namespace
