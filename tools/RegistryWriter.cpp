/*
 * Writes the record as text to a temporary file beside the target and renames it into place, so a
 * failed write leaves an earlier record as it was.
 */
#include "tools/RegistryWriter.h"

#include <filesystem>
#include <fstream>

bool WriteInstallRecord(const std::string& registryFile, const std::string& targetDir,
                        const std::string& program) {
  std::error_code ec;
  std::filesystem::path file(registryFile);
  // A failure here is not tested, since opening the file in a missing directory fails below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string dir = targetDir;
  // "/opt/game" becomes "/opt/game/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  std::string tmp = registryFile + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "; Installation record of KVL2, read by the game and the updater.\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Tolvane\\Corvale 2]\n"
           "\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Tolvane\\Corvale 2\\Paths]\n"
           "TargetDir="
        << dir
        << "\n"
           "\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
           "Paths\\KVL2.exe]\n"
           "Path="
        << dir << "\n";
    if (!program.empty()) out << "Program=" << program << "\n";
    // Buffered text may fail only when it reaches the disk, so flush before testing the stream.
    out.flush();
    if (!out) return false;
  }
  // The inner block has already closed the stream, so the complete file is what gets renamed.
  std::filesystem::rename(tmp, registryFile, ec);
  return !ec;
}
