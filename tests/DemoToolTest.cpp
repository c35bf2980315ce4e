#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace {

struct ToolRun {
  int exitCode;  // -1: killed or did not exit
  std::string out, err;
};

// Runs kvl2-demo in the working directory with its own registry folder, so
// a --register that slipped through could not touch the user's record.
ToolRun RunDemoTool(const std::vector<std::string>& args, const std::string& outDir) {
  std::string outFile = outDir + "/tool.out", errFile = outDir + "/tool.err";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr))
      ::_exit(127);
    ::setenv("XDG_CONFIG_HOME", (outDir + "/config").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(KVL2_DEMO_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KVL2_DEMO_BIN, argv.data());
    ::_exit(127);
  }
  int status = 0;
  // The refusals and the usage come at once; the limit only keeps a broken
  // tool from hanging the test.
  bool done = false;
  for (int waited = 0; waited < 60000 && !done; waited += 5) {
    done = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!done) ::usleep(5000);
  }
  if (!done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return {-1, ReadTestFile(outFile), ReadTestFile(errFile)};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTestFile(outFile),
          ReadTestFile(errFile)};
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(DemoTool, HelpAndBadOptionsCreateNothing) {
  struct Case {
    std::vector<std::string> args;
    bool ok;                // exit 0 with the usage on stdout, else non-zero
    const char* stderrHas;  // for the refusals
  } cases[] = {
      {{"--help"}, true, ""},
      {{"-h"}, true, ""},
      {{"demo", "--help"}, true, ""},
      {{"--help", "--register"}, true, ""},
      {{"--hlep"}, false, "unknown option --hlep"},
      {{"demo", "--regster"}, false, "unknown option --regster"},
      {{"-x", "demo"}, false, "unknown option -x"},
      {{"demo", "other"}, false, "one folder only"},
      {{}, false, "usage: kvl2-demo"},
      {{"--register"}, false, "usage: kvl2-demo"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    ScopedTempDir logs;
    ScopedTempDir work;
    ToolRun r = RunDemoTool(c.args, logs.Path());
    if (c.ok) {
      EXPECT_EQ(r.exitCode, 0) << label << r.err;
      EXPECT_NE(r.out.find("usage: kvl2-demo"), std::string::npos) << label;
    } else {
      EXPECT_GT(r.exitCode, 0) << label;
      EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << label << r.err;
    }
    EXPECT_TRUE(Entries(work.Path()).empty()) << label << ": created something";
    EXPECT_FALSE(std::filesystem::exists(logs.Path() + "/config")) << label;
  }
}

}  // namespace
