/*
 * Starts the game program: it opens the log, finds the installation through the registry, makes
 * its folder current, then reads the settings and loads the language file. The order matters
 * because the ini and log paths are relative and reach the installation only after the folder
 * change. A missing installation ends WinMain with a message box, while a language file that does
 * not load ends the process through FatalError.
 */
#include "engine/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Language.h"
#include "engine/Log.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

StartupSettings gStartupSettings;
uint32_t gStartTick = 0;

namespace {
constexpr char kProductKey[] = "Software\\Tolvane\\Corvale 2";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KVL2.exe";
constexpr char kPathsKey[] = "Software\\Tolvane\\Corvale 2\\Paths";
constexpr char kIniFile[] = "dat\\kvl2.ini";
constexpr char kLogFile[] = "dat\\kvl2.log";
constexpr char kLogFirstLine[] = "Log created....";

char gInstallDir[2048];

// Indexed by gLanguageIndex, so the order must match the numbers LanguageOfFile returns.
const char* const kLanguageVersionLines[] = {
    "English language version", "French language version", "German language version",
    "Spanish language version", "Italian language version"};

void ReadStartupSettings() {
  StartupSettings& s = gStartupSettings;
  // Settings missing from the ini file take the defaults given here: device 0 and 640 x 480 at 16
  // bits.
  GetPrivateProfileString("Setup", "LanguageFile", "dat\\language.ini", s.languageFile,
                          sizeof s.languageFile, kIniFile);
  s.device = GetPrivateProfileInt("Setup", "Device", 0, kIniFile);
  s.width = GetPrivateProfileInt("Setup", "Width", 640, kIniFile);
  s.height = GetPrivateProfileInt("Setup", "Height", 480, kIniFile);
  s.bpp = GetPrivateProfileInt("Setup", "Bpp", 16, kIniFile);
}
}  // namespace

bool IsInstalled() { return RegistryKeyExists(kProductKey) && RegistryKeyExists(kAppPathKey); }

const char* GetInstallDir() {
  // A size of 1 has room for a terminator alone and counts as no value; a size of exactly 2048
  // still fits.
  long size = RegistryValueSize(kPathsKey, "TargetDir");
  // A value that does not fit the buffer would be cut into another folder's
  // name: refuse it instead.
  if (size <= 1 || size > static_cast<long>(sizeof gInstallDir)) return nullptr;
  // Reading into a temporary block leaves the static buffer unchanged when the read fails.
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!block) return nullptr;
  int ok = RegistryReadString(kPathsKey, "TargetDir", block, size);
  if (ok) std::memcpy(gInstallDir, block, static_cast<size_t>(size));
  std::free(block);
  if (!ok) return nullptr;
  gInstallDir[sizeof gInstallDir - 1] = '\0';
  if (!IsDirectory(gInstallDir)) return nullptr;
  return gInstallDir;
}

// A null message is logged and shown as an empty line. The process ends here with exit code 0, so
// callers need no path for what follows a failure.
void FatalError(const char* message) {
  std::string text = std::string(message ? message : "") + "\n";
  Log(text.c_str());
  MessageBox(nullptr, text.c_str(), "Fatal Error!", MB_OK, MB_ICONSTOP);
  std::exit(0);
}

int WinMain() {
  OpenLog(kLogFile, kLogFirstLine);
  gStartTick = GetTickCount();
  // Set once the log is open, so that lines from the platform layer have a file to go to.
  SetPlatformLogSink(Log);

  const char* dir = IsInstalled() ? GetInstallDir() : nullptr;
  if (!dir || !ChangeDirectory(dir)) {
    MessageBox(nullptr, "KVL2 is not installed!", "Error", MB_OK);
    Log("KVL2 is not installed!");
    return 0;
  }
  // The first log was made in the launch folder; the real one belongs to the
  // installation.
  OpenLog(kLogFile, kLogFirstLine);

  ReadStartupSettings();
  gLanguageIndex = LanguageOfFile(gStartupSettings.languageFile);
  Log(gStartupSettings.languageFile);
  Log(kLanguageVersionLines[gLanguageIndex]);
  if (!gLanguage.Load(gStartupSettings.languageFile)) FatalError("Error loading language file");

  Log("Start-up stops after the language and the display settings for now");
  return 0;
}
