#include "updater/Updater.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/FileSwap.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProductKey[] = "Software\\Tolvane\\Corvale 2";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\KVL2.exe";
constexpr char kPathsKey[] = "Software\\Tolvane\\Corvale 2\\Paths";
// The record names the installed game binary here; on this platform it
// need not lie in the installation folder.
constexpr char kProgramValue[] = "Program";

constexpr char kCaption[] = "\"Corvale 2\" update v 1.03";
constexpr char kNotInstalled[] = "\"Corvale 2\" is not installed!";
constexpr char kQuestion[] = "Do you want to update \"Corvale 2\" to version 1.03?";
constexpr char kUnable[] = "Unanble to update KVL2";
constexpr char kProgramFailure[] = "%s\nCouldn\xB4t copy %s to %s";
constexpr char kTableFailure[] = "%s\nCouldn\xB4t copy \"Naca0012.dat\" to %s";
constexpr char kUpdated[] = "\"Corvale 2\" succesfully updated";

constexpr char kProgramSource[] = "kvl2.upd";
constexpr char kTableSource[] = "Naca0012.dat";
// The game reads this name; the resolver finds it whatever its case on disk.
constexpr char kTableTarget[] = "dat\\naca0012.dat";

// The installation folder's buffer: a longer value is refused, not cut.
constexpr long kFolderCapacity = 1024;

void Box(const char* text, int buttons = MB_OK) { MessageBox(nullptr, text, kCaption, buttons); }

void ProgramFailure(const std::string& source, const std::string& target) {
  char text[2048];
  std::snprintf(text, sizeof text, kProgramFailure, kUnable, source.c_str(), target.c_str());
  Box(text);
}

void TableFailure(const std::string& target) {
  char text[2048];
  std::snprintf(text, sizeof text, kTableFailure, kUnable, target.c_str());
  Box(text);
}

// A record value, or empty when the key or value is missing or too long.
std::string ReadValue(const char* key, const char* name) {
  long size = RegistryValueSize(key, name);
  if (size <= 1 || size > kFolderCapacity) return {};
  std::string value(static_cast<size_t>(size), '\0');
  if (!RegistryReadString(key, name, value.data(), size)) return {};
  value.resize(std::strlen(value.c_str()));
  return value;
}

// Joins a folder and a name with exactly one separator between them.
std::string Join(std::string folder, const std::string& name) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder == "/" ? folder + name : folder + "/" + name;
}

bool IsRegularNotLink(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool Missing(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

bool ReadSource(const std::string& path, std::string& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// The permission bits the new file gets: the old file's, writable by its
// owner (a read-only target is replaced, as after clearing its attributes).
unsigned NewMode(const std::string& target, unsigned fresh) {
  std::error_code ec;
  fs::file_status st = fs::status(target, ec);
  if (ec || !fs::exists(st)) return fresh;
  return (static_cast<unsigned>(st.permissions()) & 0777u) | 0200u;
}

// The installed game: its folder, program and table, or false.
struct Installation {
  std::string folder, program, table;
};

bool FindInstallation(Installation& inst) {
  if (!RegistryKeyExists(kProductKey) || !RegistryKeyExists(kAppPathKey)) return false;
  std::string folder = ReadValue(kPathsKey, "TargetDir");
  if (folder.empty() || folder[0] != '/' || !IsDirectory(folder)) return false;
  std::string program = ReadValue(kAppPathKey, kProgramValue);
  if (program.empty() || program[0] != '/') return false;
  std::error_code ec;
  if (!fs::exists(program, ec)) return false;
  std::string dat;
  if (!ResolveGamePath(Join(folder, "dat"), PathSource::Code, dat) || !IsDirectory(dat))
    return false;
  std::string table;
  if (!ResolveGamePath(Join(folder, kTableTarget), PathSource::Code, table)) return false;
  // One file for both would end up holding the table alone.
  if (fs::equivalent(program, table, ec)) return false;
  inst = {folder, program, table};
  return true;
}

std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// Swaps both new files in; on any failure the old ones are back in place.
// The temporary names hold the old files afterwards.
bool SwapIn(const Installation& inst, const std::string& newProgram, const std::string& newTable,
            bool tableExisted, const UpdaterFaults& faults, bool& programFailed) {
  programFailed = true;
  if (!ExchangeFiles(newProgram, inst.program)) return false;
  programFailed = false;
  bool tableDone = !faults.failTableReplacement &&
                   (tableExisted ? ExchangeFiles(newTable, inst.table)
                                 : RenameNoReplace(newTable, inst.table));
  if (tableDone) return true;
  // Put the old program back; should that fail too, its file stays under the
  // temporary name rather than being deleted.
  if (!ExchangeFiles(newProgram, inst.program)) {
    std::fprintf(stderr, "updater: the old program is kept as %s\n", newProgram.c_str());
    return false;
  }
  std::remove(newProgram.c_str());
  return false;
}

}  // namespace

bool IsPlatformExecutable(const std::string& bytes) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "\x7f" "ELF", 4) != 0) return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned wantClass = sizeof(void*) == 8 ? 2 : 1;
  if (b[4] != wantClass || b[5] != 1) return false;  // our word size, little-endian
  unsigned type = b[16] | (b[17] << 8);
  if (type != 2 && type != 3) return false;  // a program or a position-independent one
  unsigned machine = b[18] | (b[19] << 8);
#if defined(__x86_64__)
  return machine == 62;
#elif defined(__aarch64__)
  return machine == 183;
#elif defined(__i386__)
  return machine == 3;
#else
  return machine != 0;
#endif
}

int CountAirfoilNumbers(const std::string& text) {
  // The game's reader: blank-separated words of at most 63 bytes, counted up
  // to the first one that is not a finite number in float.
  int count = 0;
  size_t i = 0;
  while (count < kAirfoilTableNumbers) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string word = text.substr(start, std::min<size_t>(i - start, 63));
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v) ||
        !std::isfinite(static_cast<float>(v)))
      break;
    ++count;
  }
  return count;
}

int RunUpdater(const std::string& sourceDir, const UpdaterFaults& faults) {
  Installation inst;
  if (!FindInstallation(inst)) {
    Box(kNotInstalled);
    return kUpdaterFailed;
  }
  if (MessageBox(nullptr, kQuestion, kCaption, MB_YESNO) != IDYES) return kUpdaterDeclined;

  std::string programSource, tableSource;
  if (!ResolveGamePath(Join(sourceDir, kProgramSource), PathSource::Code, programSource) ||
      !ResolveGamePath(Join(sourceDir, kTableSource), PathSource::Code, tableSource)) {
    ProgramFailure(Join(sourceDir, kProgramSource), inst.program);
    return kUpdaterFailed;
  }
  // Everything is checked before anything is written.
  std::string program, table;
  if (!ReadSource(programSource, program) || !IsPlatformExecutable(program) ||
      !IsRegularNotLink(inst.program)) {
    ProgramFailure(programSource, inst.program);
    return kUpdaterFailed;
  }
  bool tableExisted = !Missing(inst.table);
  if (!ReadSource(tableSource, table) || CountAirfoilNumbers(table) < kAirfoilTableNumbers ||
      (tableExisted && !IsRegularNotLink(inst.table))) {
    TableFailure(inst.table);
    return kUpdaterFailed;
  }

  std::string newProgram, newTable;
  if (!WriteTemporaryFile(ParentOf(inst.program), program.data(), program.size(),
                          NewMode(inst.program, 0755), newProgram)) {
    ProgramFailure(programSource, inst.program);
    return kUpdaterFailed;
  }
  if (!WriteTemporaryFile(ParentOf(inst.table), table.data(), table.size(),
                          NewMode(inst.table, 0644), newTable)) {
    std::remove(newProgram.c_str());
    TableFailure(inst.table);
    return kUpdaterFailed;
  }
  bool programFailed = false;
  if (!SwapIn(inst, newProgram, newTable, tableExisted, faults, programFailed)) {
    if (programFailed) std::remove(newProgram.c_str());
    std::remove(newTable.c_str());
    if (programFailed)
      ProgramFailure(programSource, inst.program);
    else
      TableFailure(inst.table);
    return kUpdaterFailed;
  }
  // Both are in: the old files under the temporary names go.
  std::remove(newProgram.c_str());
  if (tableExisted) std::remove(newTable.c_str());
  SyncDirectory(ParentOf(inst.program));
  SyncDirectory(ParentOf(inst.table));
  Box(kUpdated);
  return kUpdaterUpdated;
}
