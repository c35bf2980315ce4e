#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
// own. Once its log says the main loop runs (logFile), it gets SIGTERM, as
// from a window manager's close or Ctrl+C, which runs the exit sequence.
RunResult RunGame(const std::string& configHome, const std::string& launchDir,
                  const std::string& logFile = "", const char* audioDriver = "dummy") {
  std::string outFile = launchDir + "/../run.out";
  // The previous run's log must not be taken for this one's.
  if (!logFile.empty()) std::filesystem::remove(logFile);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(launchDir.c_str()) != 0) ::_exit(127);
    FILE* out = std::freopen(outFile.c_str(), "w", stdout);
    if (!out || ::dup2(fileno(stdout), 2) < 0) ::_exit(127);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
    ::execl(KVL2_BIN, KVL2_BIN, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  bool signalled = false;
  for (int waited = 0; waited < 30000; waited += 10) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (!signalled && !logFile.empty() &&
        ReadTestFile(logFile).find("SIMULATION started") != std::string::npos) {
      ::kill(pid, SIGTERM);
      signalled = true;
    }
    ::usleep(10000);
    if (waited + 10 >= 30000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTestFile(outFile)};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What a sanitizer build prints when it finds a fault.
bool SanitizerReport(const std::string& out) {
  return out.find("Sanitizer") != std::string::npos ||
         out.find("runtime error:") != std::string::npos;
}

class StartupEndToEnd : public ::testing::Test {
 protected:
  // The installation is generated once; every test runs on a copy of it.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/kvl2demo.XXXXXX";
    gDemo = ::mkdtemp(tmpl);
    gDemoOk = GenerateDemoInstallation(gDemo + "/install", gDemoError);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(gDemo, ec);
  }
  void SetUp() override {
    root_ = dir_.Path();
    install_ = root_ + "/install";
    config_ = root_ + "/config";
    launch_ = root_ + "/launch";
    std::filesystem::create_directories(launch_ + "/dat");
    ASSERT_TRUE(gDemoOk) << gDemoError;
    std::filesystem::copy(gDemo + "/install", install_, std::filesystem::copy_options::recursive);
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

  static inline std::string gDemo, gDemoError;
  static inline bool gDemoOk = false;
};

TEST_F(StartupEndToEnd, StartsAndEndsOnTermination) {
  RunResult r = RunGame(config_, launch_, install_ + "/dat/kvl2.log");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::string log = InstallLog();
  EXPECT_EQ(log.rfind("Log created....\ndat\\language.ini\nEnglish language version\n", 0), 0u)
      << log;
  const char* order[] = {"kvl2.dat datafile assigned", "\n4 injury types loaded\n",
                         "\n3 ranks loaded\n", "\nHuman models loaded\n",
                         "\n12 missionsgroups loaded\n", "DoneLoadingModels", " sounds loaded",
                         "speech samples from list", "Intromovie loaded",
                         "SIMULATION started", "Loaded ", "SIMULATION ended\n",
                         "Time in simloop:\t "};
  size_t at = 0;
  for (const char* line : order) {
    size_t next = log.find(line, at);
    EXPECT_NE(next, std::string::npos) << line << "\n" << log;
    if (next != std::string::npos) at = next;
  }
  // The termination saved the settings.
  EXPECT_EQ(ReadTestFile(install_ + "/dat/kvl2.cfg").size(), 2696u);
  // The launch folder's log got only the first line.
  EXPECT_EQ(ReadTestFile(launch_ + "/dat/kvl2.log"), "Log created....\n");
  // A second run starts the log afresh.
  RunGame(config_, launch_, install_ + "/dat/kvl2.log");
  EXPECT_EQ(InstallLog().rfind("Log created....\ndat\\language.ini\n", 0), 0u);
  EXPECT_EQ(InstallLog().find("SIMULATION ended", InstallLog().find("SIMULATION ended") + 1),
            std::string::npos);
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
    RunResult r = RunGame(config_, launch_, install_ + "/dat/kvl2.log");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    std::string log = InstallLog();
    EXPECT_NE(log.find(std::string(file) + "\n" + line + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("SIMULATION started"), std::string::npos) << log;
  }
}

TEST_F(StartupEndToEnd, NotInstalled) {
  std::string other = root_ + "/noconfig";
  RunResult r = RunGame(other, launch_);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // Without a display the box is the log's line: the text is on the terminal
  // once.
  EXPECT_EQ(Count(r.out, "KVL2 is not installed!"), 1u) << r.out;
  EXPECT_EQ(ReadTestFile(launch_ + "/dat/kvl2.log").rfind("Log created....\n", 0), 0u);
  EXPECT_NE(ReadTestFile(launch_ + "/dat/kvl2.log").find("\n[Error] KVL2 is not installed!\n"),
            std::string::npos);
  // A record naming a missing folder is no installation either.
  ASSERT_TRUE(WriteInstallRecord(other + "/kvl2/registry.ini", root_ + "/gone"));
  r = RunGame(other, launch_);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("KVL2 is not installed!"), std::string::npos) << r.out;
}

TEST_F(StartupEndToEnd, BrokenLanguageFileIsFatal) {
  std::string lang = ReadTestFile(install_ + "/dat/language.ini");
  size_t a = lang.find("\nLitter=");
  ASSERT_NE(a, std::string::npos);
  lang.erase(a + 1, lang.find('\n', a + 1) - a);
  WriteTestFile(install_ + "/dat/language.ini", lang);
  RunResult r = RunGame(config_, launch_);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  std::string log = InstallLog();
  EXPECT_NE(log.find("Error in language-file: dat\\language.ini. Couldn\xB4t find key Litter in "
                     "group Briefing\nError loading language file\n"),
            std::string::npos)
      << log;
  EXPECT_NE(r.out.find("[Fatal Error!] Error loading language file"), std::string::npos) << r.out;
  EXPECT_EQ(log.find("SIMULATION started"), std::string::npos);
}

// A fatal error once the sound runs (an empty speech file fails the render
// side) ends with the failure status, neither aborting on the silent
// device's thread nor freeing the mixer under the audio callback.
TEST_F(StartupEndToEnd, FatalErrorWithTheSoundRunning) {
  WriteTestFile(install_ + "/speech/English/FM_Victimconditioncritical.wav", "");
  const std::pair<const char*, const char*> drivers[] = {
      {"dummy", "Sound device: SDL audio"},
      {"kvl2-no-such-driver", "Sound device: silent"},
  };
  for (auto [driver, device] : drivers) {
    SCOPED_TRACE(driver);
    RunResult r = RunGame(config_, launch_, "", driver);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_FALSE(SanitizerReport(r.out)) << r.out;
    std::string log = InstallLog();
    EXPECT_NE(log.find(device), std::string::npos) << log;
    EXPECT_NE(log.find("Error loading speech\nInit of renderer failed\n"), std::string::npos)
        << log;
    EXPECT_EQ(Count(r.out, "[Fatal Error!] Init of renderer failed"), 1u) << r.out;
  }
}

}  // namespace
