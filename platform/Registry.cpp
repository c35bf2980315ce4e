/*
 * Answers a lookup by loading and parsing the ini file again, so nothing is kept between calls and
 * an edited file counts at once. A file that cannot be read looks like a missing key.
 */
#include "platform/Registry.h"

#include <cstdlib>
#include <cstring>

#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {
const char kRoot[] = "HKEY_LOCAL_MACHINE\\";

bool LoadRegistry(IniFile& ini) {
  std::string path = RegistryFilePath();
  std::string text;
  if (path.empty() || !ReadWholeFile(path, text)) return false;
  ini.Parse(text);
  return true;
}

std::string Section(std::string_view key) { return std::string(kRoot) + std::string(key); }
}  // namespace

std::string RegistryFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // An empty variable counts as unset.
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // The empty path makes LoadRegistry fail.
    if (!home || !*home) return {};
    base = std::string(home) + "/.config";
  }
  return base + "/kvl2/registry.ini";
}

bool RegistryKeyExists(std::string_view key) {
  IniFile ini;
  return LoadRegistry(ini) && ini.HasSection(Section(key));
}

long RegistryValueSize(std::string_view key, std::string_view name) {
  IniFile ini;
  if (!LoadRegistry(ini)) return -1;
  const std::string* v = ini.Find(Section(key), name);
  // An empty value gives 1, so it stays distinct from a missing one.
  return v ? static_cast<long>(v->size() + 1) : -1;
}

int RegistryReadString(std::string_view key, std::string_view name, char* buffer, long size) {
  IniFile ini;
  if (!buffer || size <= 0 || !LoadRegistry(ini)) return 0;
  const std::string* v = ini.Find(Section(key), name);
  if (!v || static_cast<long>(v->size() + 1) > size) return 0;
  // Nothing is written before this point, so a refused read leaves the buffer untouched.
  std::memcpy(buffer, v->c_str(), v->size() + 1);
  return 1;
}
