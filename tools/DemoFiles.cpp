#include "tools/DemoFiles.h"

#include <fstream>

bool WriteDemoFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.flush();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}
