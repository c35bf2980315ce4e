/*
 * Exercises an updater that replaces an installed game program and its airfoil table, both or
 * neither. The fixture builds a throwaway installation with a registry record and a separate
 * folder holding the two new files. Tests then either run the real program in a child process and
 * read its standard error, or call the core in this process with message boxes captured and the
 * question answered by script. After a run they compare the exit status, the exact box texts and
 * the bytes of the installed files. The last two tests check the source validators directly,
 * against the game's own table reader and against altered executable headers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "heli/flight/Airfoil.h"
#include "platform/Console.h"
#include "platform/MessageBox.h"
#include "tests/TestSupport.h"
#include "tools/RegistryWriter.h"
#include "updater/Updater.h"

namespace {

namespace fs = std::filesystem;

// The box texts are compared byte for byte, spelling included, so a change of wording in the
// updater must be made here as well.
const char kBoxPrefix[] = "[\"Corvale 2\" update v 1.03] ";
const char kNotInstalledLine[] = "[\"Corvale 2\" update v 1.03] \"Corvale 2\" is not installed!";
const char kQuestionLine[] =
    "[\"Corvale 2\" update v 1.03] Do you want to update \"Corvale 2\" to version 1.03?";
const char kUpdatedLine[] = "[\"Corvale 2\" update v 1.03] \"Corvale 2\" succesfully updated";

std::string Numbers(int count, const char* number) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(number) + "\r\n";
  return s;
}

// The first bytes of a real program of this machine, then a marker.
std::string ProgramBytes(const std::string& marker) {
  // 64 bytes cover the whole ELF header, so the result passes as a program of this platform while
  // the marker tells old, new and decoy files apart.
  std::string real = ReadTestFile(KVL2_UPDATER_BIN);
  return real.substr(0, 64) + marker;
}

// The log sink is a plain function pointer that can carry no state, so the captured lines go into
// a global that RunInProcess empties before each run.
std::vector<std::string> gBoxes;
void CaptureBox(const char* line) { gBoxes.push_back(line); }

// Lines of the updater's standard error (UTF-8) turned back to the bytes
// the program wrote for the one non-ASCII character of its texts.
std::string FromUtf8(std::string s) {
  // The acute accent is C2 B4 in UTF-8 and the single byte B4 in the expected texts. Converting it
  // lets both ways of running share the same expectations. The search resumes at the replaced
  // byte, which cannot start another match.
  for (size_t at = s.find("\xC2\xB4"); at != std::string::npos; at = s.find("\xC2\xB4", at))
    s.replace(at, 2, "\xB4");
  return s;
}

struct RunOutcome {
  int status;
  std::string err;
};

// A temporary installation: record, folder, installed program and table, and
// the updater with its two new files in a folder of its own.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.Path();
    install_ = root_ + "/install";
    program_ = install_ + "/kvl2";
    table_ = install_ + "/dat/naca0012.dat";
    bin_ = root_ + "/bin";
    // The old program is plain text, not an executable: the updater checks the format of the new
    // program, not of the installed one.
    WriteTestFile(program_, kOldProgram);
    ::chmod(program_.c_str(), 0755);
    WriteTestFile(table_, oldTable_);
    WriteTestFile(bin_ + "/kvl2.upd", newProgram_);
    WriteTestFile(bin_ + "/Naca0012.dat", newTable_);
    WriteRecord(install_ + "/");
  }
  void TearDown() override {
    SetPlatformLogSink(nullptr);
    SetMessageBoxAnswerForTests(0);
  }

  // With withTargetDir false only the TargetDir line is dropped; the Path and Program lines stay,
  // so a test can show that they do not stand in for it.
  void WriteRecord(const std::string& targetDir, const char* program = nullptr,
                   bool withTargetDir = true) {
    std::string text =
        "[HKEY_LOCAL_MACHINE\\Software\\Tolvane\\Corvale 2]\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tolvane\\Corvale 2\\Paths]\n";
    if (withTargetDir) text += "TargetDir=" + targetDir + "\n";
    text +=
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
        "Paths\\KVL2.exe]\n"
        "Path=" + targetDir + "\n";
    text += std::string("Program=") + (program ? program : program_.c_str()) + "\n";
    WriteTestFile(config_() + "/kvl2/registry.ini", text);
  }
  std::string config_() const { return root_ + "/config"; }

  // The shipped program, copied beside its new files, run from another
  // folder that holds decoys of the same names.
  RunOutcome RunProgram() {
    fs::copy_file(KVL2_UPDATER_BIN, bin_ + "/updater", fs::copy_options::overwrite_existing);
    std::string elsewhere = root_ + "/elsewhere";
    // Both decoys are acceptable sources, so an updater that searched the current folder instead
    // of its own would succeed and leave the wrong bytes behind.
    WriteTestFile(elsewhere + "/kvl2.upd", ProgramBytes("decoy"));
    WriteTestFile(elsewhere + "/Naca0012.dat", Numbers(1080, "9"));
    std::string errFile = root_ + "/updater.err";
    pid_t pid = ::fork();
    // The child leaves through _exit when a step fails, so it never returns into the test
    // framework or runs the parent's exit handlers. Status 127 matches no expected outcome.
    if (pid == 0) {
      if (::chdir(elsewhere.c_str()) != 0 || !std::freopen(errFile.c_str(), "w", stderr))
        ::_exit(127);
      ::setenv("XDG_CONFIG_HOME", config_().c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      std::string exe = bin_ + "/updater";
      ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports -1, which keeps a crash apart from an ordinary failure
    // status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FromUtf8(ReadTestFile(errFile))};
  }

  // The core in this process, headless, with the boxes captured and the
  // Yes/No question answered as scripted.
  int RunInProcess(int answer = 0, UpdaterFaults faults = {}) {
    // The updater finds its record through this variable, so it must be set before RunUpdater. An
    // answer of 0 scripts nothing, and the update then goes ahead as if Yes had been chosen; IDNO
    // declines it.
    ScopedEnv xdg("XDG_CONFIG_HOME", config_().c_str());
    gBoxes.clear();
    SetHeadlessForTests(true);
    SetMessageBoxAnswerForTests(answer);
    SetPlatformLogSink(CaptureBox);
    int status = RunUpdater(bin_, faults);
    SetPlatformLogSink(nullptr);
    SetMessageBoxAnswerForTests(0);
    return status;
  }

  void ExpectOldFiles() {
    EXPECT_EQ(ReadTestFile(program_), kOldProgram);
    EXPECT_EQ(ReadTestFile(table_), oldTable_);
    ExpectNoStrayFiles();
  }
  void ExpectNewFiles() {
    EXPECT_EQ(ReadTestFile(program_), newProgram_);
    EXPECT_EQ(ReadTestFile(table_), newTable_);
    ExpectNoStrayFiles();
  }
  // Nothing but the installation's own files remains in its folders.
  void ExpectNoStrayFiles() {
    // Temporary or backup files left by a replacement or a rollback would show up here. With the
    // error code overload a missing folder yields an empty range instead of an exception.
    for (const std::string& d : {install_, install_ + "/dat"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(d, ec)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "kvl2" || name == "dat" || name == "naca0012.dat") << e.path();
      }
    }
  }
  // A program failure names the full source path, while a table failure names only the quoted file
  // name. The escape in the text ends at the letter t because that is not a hexadecimal digit.
  std::string ProgramFailureText(const std::string& source) const {
    return std::string(kBoxPrefix) + "Unanble to update KVL2\nCouldn\xB4t copy " + source +
           " to " + program_;
  }
  std::string TableFailureText() const {
    return std::string(kBoxPrefix) + "Unanble to update KVL2\nCouldn\xB4t copy \"Naca0012.dat\" to " +
           table_;
  }

  ScopedTempDir dir_;
  std::string root_, install_, program_, table_, bin_;
  const std::string kOldProgram = "old program";
  // 1080 numbers make a complete table, so 1079 elsewhere is the smallest shortfall. Old and new
  // values differ to make a replacement visible.
  const std::string oldTable_ = Numbers(1080, "0.25");
  const std::string newProgram_ = ProgramBytes("new program");
  const std::string newTable_ = Numbers(1080, "-0.5");
};

TEST_F(Updater, ReplacesBothFilesByteForByteWithOrWithoutTheTrailingSeparator) {
  for (const char* sep : {"/", "", "//"}) {
    SCOPED_TRACE(std::string("separator '") + sep + "'");
    WriteTestFile(program_, kOldProgram);
    WriteTestFile(table_, oldTable_);
    WriteRecord(install_ + sep);
    RunOutcome r = RunProgram();
    EXPECT_EQ(r.status, kUpdaterUpdated) << r.err;
    ExpectNewFiles();
    EXPECT_EQ(r.err, std::string(kQuestionLine) + "\n" + kUpdatedLine + "\n");
    // Nothing beside the folder ("install" + "kvl2" run together).
    EXPECT_FALSE(fs::exists(root_ + "/installkvl2"));
    EXPECT_FALSE(fs::exists(root_ + "/installdat"));
  }
  // The program stays a program.
  EXPECT_TRUE(fs::status(program_).permissions() == fs::perms(0755));
}

TEST_F(Updater, NotInstalledTouchesNothing) {
  // Each case breaks one condition of an installation. The 1100 extra slashes still lead to the
  // real folder, so only a length limit can reject them, and the table given as game program
  // exists but is the wrong file.
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"no record", [&] { fs::remove(config_() + "/kvl2/registry.ini"); }},
      {"no TargetDir", [&] { WriteRecord(install_ + "/", nullptr, false); }},
      {"an empty TargetDir", [&] { WriteRecord(""); }},
      {"a missing folder", [&] { WriteRecord(root_ + "/gone/"); }},
      {"a relative folder", [&] { WriteRecord("install/"); }},
      {"a folder name too long",
       [&] { WriteRecord(install_ + "/" + std::string(1100, '/')); }},
      {"a file for a folder", [&] { WriteRecord(program_); }},
      {"no game program", [&] { WriteRecord(install_ + "/", (root_ + "/none").c_str()); }},
      {"a relative game program", [&] { WriteRecord(install_ + "/", "install/kvl2"); }},
      {"the table for the game program", [&] { WriteRecord(install_ + "/", table_.c_str()); }},
      {"no dat folder", [&] {
         fs::rename(install_ + "/dat", root_ + "/dat-away");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    RunOutcome r = RunProgram();
    EXPECT_EQ(r.status, kUpdaterFailed);
    // The single line also shows that the installation is checked before the question is asked.
    EXPECT_EQ(r.err, std::string(kNotInstalledLine) + "\n");
    EXPECT_EQ(ReadTestFile(program_), kOldProgram);
    // Restore for the next case.
    if (fs::exists(root_ + "/dat-away")) fs::rename(root_ + "/dat-away", install_ + "/dat");
    EXPECT_EQ(ReadTestFile(table_), oldTable_);
    WriteRecord(install_ + "/");
  }
}

TEST_F(Updater, NoTouchesNothing) {
  EXPECT_EQ(RunInProcess(IDNO), kUpdaterDeclined);
  ExpectOldFiles();
  EXPECT_EQ(gBoxes, std::vector<std::string>{kQuestionLine});
}

TEST_F(Updater, AMissingSourceNamesTheFileAndTheTarget) {
  fs::remove(bin_ + "/kvl2.upd");
  RunOutcome r = RunProgram();
  EXPECT_EQ(r.status, kUpdaterFailed);
  // Decoys of the same names still lie in the current folder, so this failure also proves that
  // there is no fallback to them.
  EXPECT_EQ(r.err, std::string(kQuestionLine) + "\n" + ProgramFailureText(bin_ + "/kvl2.upd") +
                       "\n");
  ExpectOldFiles();

  WriteTestFile(bin_ + "/kvl2.upd", newProgram_);
  fs::remove(bin_ + "/Naca0012.dat");
  r = RunProgram();
  EXPECT_EQ(r.status, kUpdaterFailed);
  EXPECT_EQ(r.err, std::string(kQuestionLine) + "\n" + TableFailureText() + "\n");
  // The new program was usable here, yet it must not be installed alone: a bad table keeps the old
  // program too.
  ExpectOldFiles();
}

TEST_F(Updater, RefusesSourcesThatAreNotAProgramOrACompleteTable) {
  struct Case {
    const char* what;
    std::string program, table;
    bool programBox;
  } cases[] = {
      {"a text for the program", "#!/bin/sh\necho new\n", newTable_, true},
      {"a cut program header", ProgramBytes("").substr(0, 10), newTable_, true},
      {"an empty program", "", newTable_, true},
      {"a table one number short", newProgram_, Numbers(1079, "1"), false},
      {"the lift and drag blocks only", newProgram_, Numbers(720, "1"), false},
      {"a word in the table", newProgram_, Numbers(500, "1") + "x " + Numbers(580, "1"), false},
      {"a table whose number overflows a float", newProgram_, Numbers(1079, "1") + "1e39", false},
  };
  // Each case spoils one source and leaves the other good. The table with a word holds 500 + 580 =
  // 1080 numbers, but reading stops at the word after 500. 1e39 is above the largest float, about
  // 3.4e38, so that table has only 1079 usable entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile(bin_ + "/kvl2.upd", c.program);
    WriteTestFile(bin_ + "/Naca0012.dat", c.table);
    EXPECT_EQ(RunInProcess(), kUpdaterFailed);
    // The size is asserted, not just expected, because the next line reads the second box.
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_EQ(gBoxes[1], c.programBox ? ProgramFailureText(bin_ + "/kvl2.upd") : TableFailureText());
    ExpectOldFiles();
  }
}

TEST_F(Updater, ReplacesReadOnlyTargets) {
  ::chmod(program_.c_str(), 0555);
  ::chmod(table_.c_str(), 0444);
  RunOutcome r = RunProgram();
  EXPECT_EQ(r.status, kUpdaterUpdated) << r.err;
  ExpectNewFiles();
  // The owner regains write permission: 0555 becomes 0755, and the table's 0444 becomes 0644.
  EXPECT_TRUE(fs::status(program_).permissions() == fs::perms(0755));
  EXPECT_TRUE(fs::status(table_).permissions() == fs::perms(0644));
}

TEST_F(Updater, AFailedTableReplacementLeavesBothOldFiles) {
  UpdaterFaults faults;
  faults.failTableReplacement = true;
  EXPECT_EQ(RunInProcess(0, faults), kUpdaterFailed);
  ExpectOldFiles();
  EXPECT_EQ(gBoxes, (std::vector<std::string>{kQuestionLine, TableFailureText()}));

  // Without the fault the same installation updates.
  EXPECT_EQ(RunInProcess(), kUpdaterUpdated);
  ExpectNewFiles();
  EXPECT_EQ(gBoxes, (std::vector<std::string>{kQuestionLine, kUpdatedLine}));
}

TEST_F(Updater, RefusesSymbolicLinkTargets) {
  std::string real = root_ + "/real";
  WriteTestFile(real, "linked");
  fs::remove(program_);
  fs::create_symlink(real, program_);
  RunOutcome r = RunProgram();
  // A link passes the installation check, since the question is still asked, and is refused
  // afterwards. Neither the link nor the file it points to may change.
  EXPECT_EQ(r.status, kUpdaterFailed);
  EXPECT_EQ(r.err, std::string(kQuestionLine) + "\n" + ProgramFailureText(bin_ + "/kvl2.upd") +
                       "\n");
  EXPECT_TRUE(fs::is_symlink(program_));
  EXPECT_EQ(ReadTestFile(real), "linked");
  EXPECT_EQ(ReadTestFile(table_), oldTable_);

  fs::remove(program_);
  WriteTestFile(program_, kOldProgram);
  fs::remove(table_);
  fs::create_symlink(real, table_);
  EXPECT_EQ(RunInProcess(), kUpdaterFailed);
  EXPECT_EQ(gBoxes, (std::vector<std::string>{kQuestionLine, TableFailureText()}));
  EXPECT_TRUE(fs::is_symlink(table_));
  EXPECT_EQ(ReadTestFile(real), "linked");
  // With the table as the link, the program could have been replaced on its own; it must still
  // hold its old bytes.
  EXPECT_EQ(ReadTestFile(program_), kOldProgram);
}

TEST_F(Updater, FindsTheTableWhateverItsCaseAndCreatesAMissingOne) {
  // The installed table in another case is the one replaced: no second file.
  fs::rename(install_ + "/dat", install_ + "/Dat");
  fs::rename(install_ + "/Dat/naca0012.dat", install_ + "/Dat/NACA0012.DAT");
  // The file system is case-sensitive, so opening the usual lower-case name would miss this file
  // and create a second one beside it.
  EXPECT_EQ(RunInProcess(), kUpdaterUpdated);
  EXPECT_EQ(ReadTestFile(install_ + "/Dat/NACA0012.DAT"), newTable_);
  EXPECT_EQ(std::distance(fs::directory_iterator(install_ + "/Dat"), fs::directory_iterator()), 1);

  // Without a table the new one gets the name the game reads.
  fs::remove(install_ + "/Dat/NACA0012.DAT");
  // A missing table can be created, unlike a missing dat folder, which counts as not installed.
  EXPECT_EQ(RunInProcess(), kUpdaterUpdated);
  EXPECT_EQ(ReadTestFile(install_ + "/Dat/naca0012.dat"), newTable_);
  // The source may come in any case too.
  fs::rename(bin_ + "/Naca0012.dat", bin_ + "/naca0012.DAT");
  EXPECT_EQ(RunInProcess(), kUpdaterUpdated);
}

TEST_F(Updater, TheInstallersRecordLeadsToTheInstallation) {
  ASSERT_TRUE(WriteInstallRecord(config_() + "/kvl2/registry.ini", install_, program_));
  EXPECT_EQ(RunInProcess(), kUpdaterUpdated);
  ExpectNewFiles();
  // A record that names no program names nothing to update.
  WriteTestFile(program_, kOldProgram);
  // Leaving out the program argument writes a record that still gives the folder, so the refusal
  // comes from the missing program alone.
  ASSERT_TRUE(WriteInstallRecord(config_() + "/kvl2/registry.ini", install_));
  EXPECT_EQ(RunInProcess(), kUpdaterFailed);
  EXPECT_EQ(gBoxes, std::vector<std::string>{kNotInstalledLine});
  EXPECT_EQ(ReadTestFile(program_), kOldProgram);
}

TEST(UpdaterSources, TheTableIsCountedAsTheGameReadsIt) {
  ScopedTempDir dir;
  // No expected counts are written down, because the game's reader supplies them. The texts sit
  // around the limits, with 1079 numbers plus a doubtful last one or more than 1080, and add
  // spellings on which two number parsers could disagree.
  const std::string texts[] = {
      Numbers(1080, "0.1"),
      Numbers(1200, "2"),
      Numbers(719, "1"),
      Numbers(800, "1") + "nan " + Numbers(400, "1"),
      Numbers(900, "1") + "inf",
      Numbers(1000, "1") + "1e39 1",
      Numbers(10, "1") + std::string(70, '1') + " 1",
      "1,5 2",
      "  \t\n",
      Numbers(1079, "1") + "0x1p3",
      Numbers(300, "-1.5e-3") + "1.0abc",
  };
  for (const std::string& t : texts) {
    WriteTestFile(dir.Path() + "/table.dat", t);
    AirfoilTable table{};
    int game = ReadAirfoilFile("table.dat", &table);
    // The updater stops counting at a full table, so the game's result is capped the same way:
    // 1200 numbers must count as 1080.
    EXPECT_EQ(CountAirfoilNumbers(t), std::min(game, kAirfoilTableNumbers)) << t.substr(0, 40);
  }
}

TEST(UpdaterSources, ProgramsOfThisPlatformOnly) {
  std::string real = ReadTestFile(KVL2_UPDATER_BIN);
  EXPECT_TRUE(IsPlatformExecutable(real));
  std::string otherClass = real, bigEndian = real, relocatable = real, otherMachine = real;
  // These are ELF header fields: byte 4 is the 32 or 64 bit class, byte 5 the byte order, bytes 16
  // and 17 the file type, where 1 is a relocatable object, and bytes 18 and 19 the machine. A
  // prefix of 19 bytes cuts the machine field in half and has to be refused.
  otherClass[4] = otherClass[4] == 2 ? 1 : 2;
  bigEndian[5] = 2;
  relocatable[16] = 1;
  otherMachine[18] = char(otherMachine[18] + 1);
  for (const std::string& bad :
       {otherClass, bigEndian, relocatable, otherMachine, real.substr(0, 19), std::string("MZ")})
    EXPECT_FALSE(IsPlatformExecutable(bad));
}

}  // namespace
