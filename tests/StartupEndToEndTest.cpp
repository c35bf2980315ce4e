#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/TestSupport.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

struct RunResult {
  int exitCode;
  std::string out;  // stdout and stderr
};

// Runs the real game with its own registry file, from a launch folder of its
// own, and collects what it printed.
RunResult RunGame(const std::string& configHome, const std::string& launchDir) {
  std::string outFile = launchDir + "/../run.out";
  std::string cmd = "cd '" + launchDir + "' && XDG_CONFIG_HOME='" + configHome +
                    "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" KVL2_BIN "' >'" + outFile +
                    "' 2>&1";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTestFile(outFile)};
}

class StartupEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.Path();
    install_ = root_ + "/install";
    config_ = root_ + "/config";
    launch_ = root_ + "/launch";
    std::filesystem::create_directories(launch_ + "/dat");
    std::string error;
    ASSERT_TRUE(GenerateDemoInstallation(install_, error)) << error;
    ASSERT_TRUE(WriteInstallRecord(config_ + "/kvl2/registry.ini", install_));
  }
  std::string InstallLog() { return ReadTestFile(install_ + "/dat/kvl2.log"); }
  void SetLanguageFile(const std::string& name) {
    std::string ini = ReadTestFile(install_ + "/dat/kvl2.ini");
    size_t a = ini.find("LanguageFile=");
    ASSERT_NE(a, std::string::npos);
    size_t b = ini.find('\n', a);
    ini.replace(a, b - a, "LanguageFile=" + name + "\r");
    WriteTestFile(install_ + "/dat/kvl2.ini", ini);
  }

  ScopedTempDir dir_;
  std::string root_, install_, config_, launch_;
};

TEST_F(StartupEndToEnd, RunsThroughTheLanguageAndEndsCleanly) {
  RunResult r = RunGame(config_, launch_);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string log = InstallLog();
  EXPECT_EQ(log.rfind("Log created....\n", 0), 0u) << log;
  EXPECT_NE(log.find("\ndat\\language.ini\nEnglish language version\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Start-up stops after"), std::string::npos) << log;
  // The launch folder's log got only the first line.
  EXPECT_EQ(ReadTestFile(launch_ + "/dat/kvl2.log"), "Log created....\n");
  // A second run starts the log afresh.
  RunGame(config_, launch_);
  EXPECT_EQ(InstallLog(), log);
}

TEST_F(StartupEndToEnd, LanguageFileSelectsTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"dat\\german.ini", "German language version"},
      {"dat\\french.ini", "French language version"},
      {"dat\\spanish.ini", "Spanish language version"},
      {"dat\\italian.ini", "Italian language version"},
      // Only the exact name selects the language; the file still loads.
      {"dat\\Italian.ini", "English language version"},
  };
  for (auto [file, line] : cases) {
    SetLanguageFile(file);
    RunResult r = RunGame(config_, launch_);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::string log = InstallLog();
    EXPECT_NE(log.find(std::string(file) + "\n" + line + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Start-up stops after"), std::string::npos) << log;
  }
}

TEST_F(StartupEndToEnd, NotInstalled) {
  std::string other = root_ + "/noconfig";
  RunResult r = RunGame(other, launch_);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("[Error] KVL2 is not installed!"), std::string::npos) << r.out;
  EXPECT_EQ(ReadTestFile(launch_ + "/dat/kvl2.log").rfind("Log created....\n", 0), 0u);
  EXPECT_NE(ReadTestFile(launch_ + "/dat/kvl2.log").find("\nKVL2 is not installed!\n"),
            std::string::npos);
  // A record naming a missing folder is no installation either.
  ASSERT_TRUE(WriteInstallRecord(other + "/kvl2/registry.ini", root_ + "/gone"));
  r = RunGame(other, launch_);
  EXPECT_NE(r.out.find("KVL2 is not installed!"), std::string::npos) << r.out;
}

TEST_F(StartupEndToEnd, BrokenLanguageFileIsFatal) {
  std::string lang = ReadTestFile(install_ + "/dat/language.ini");
  size_t a = lang.find("\nLitter=");
  ASSERT_NE(a, std::string::npos);
  lang.erase(a + 1, lang.find('\n', a + 1) - a);
  WriteTestFile(install_ + "/dat/language.ini", lang);
  RunResult r = RunGame(config_, launch_);
  EXPECT_EQ(r.exitCode, 0);
  std::string log = InstallLog();
  EXPECT_NE(log.find("Error in language-file: dat\\language.ini. Couldn\xB4t find key Litter in "
                     "group Briefing\nError loading language file\n"),
            std::string::npos)
      << log;
  EXPECT_NE(r.out.find("[Fatal Error!] Error loading language file"), std::string::npos) << r.out;
  EXPECT_EQ(log.find("Start-up stops after"), std::string::npos);
}

}  // namespace
