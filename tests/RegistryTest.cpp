/*
 * Checks the file-backed registry and the install lookup built on it, with XDG_CONFIG_HOME pointed
 * into a temporary folder so the user's own settings stay untouched.
 */
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "platform/Registry.h"
#include "tests/TestSupport.h"
#include "tools/RegistryWriter.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  // Declared after dir_ because it uses its path; it is also destroyed first.
  ScopedEnv xdg_{"XDG_CONFIG_HOME", (dir_.Path() + "/config").c_str()};
};

TEST_F(RegistryTest, FileLivesUnderXdgConfigHome) {
  EXPECT_EQ(RegistryFilePath(), dir_.Path() + "/config/kvl2/registry.ini");
}

TEST_F(RegistryTest, InstallRecordRoundTrip) {
  EXPECT_FALSE(IsInstalled());
  EXPECT_EQ(GetInstallDir(), nullptr);
  ASSERT_TRUE(WriteInstallRecord(RegistryFilePath(), dir_.Path()));
  EXPECT_TRUE(IsInstalled());
  // Key lookup ignores case, but a parent of a stored key does not count as existing.
  EXPECT_TRUE(RegistryKeyExists("software\\tolvane\\corvale 2"));
  EXPECT_FALSE(RegistryKeyExists("Software\\Tolvane"));
  std::string want = dir_.Path() + "/";
  EXPECT_EQ(RegistryValueSize("Software\\Tolvane\\Corvale 2\\Paths", "TargetDir"),
            static_cast<long>(want.size() + 1));
  char small[4];
  // The size includes the terminator, and a buffer too small yields 0.
  EXPECT_EQ(RegistryReadString("Software\\Tolvane\\Corvale 2\\Paths", "TargetDir", small, 4), 0);
  ASSERT_NE(GetInstallDir(), nullptr);
  EXPECT_EQ(std::string(GetInstallDir()), want);
}

TEST_F(RegistryTest, UnusableTargetDirMeansNotInstalled) {
  // A missing folder, an overlong path and a plain file.
  const std::string cases[] = {dir_.Path() + "/missing/", dir_.Path() + "/" + std::string(2100, 'a'),
                               dir_.Path() + "/afile"};
  WriteTestFile("afile", "x");
  for (const std::string& target : cases) {
    ASSERT_TRUE(WriteInstallRecord(RegistryFilePath(), target));
    EXPECT_EQ(GetInstallDir(), nullptr) << target.substr(0, 80);
  }
}

}  // namespace
