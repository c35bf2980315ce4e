/*
 * Puts the demo generators' bytes on disk. The first two functions make the parent folder and
 * explain a failure in error; the third returns only false and expects the folder to exist.
 */
#include "tools/DemoFiles.h"

#include <cstdio>
#include <fstream>

#include "tools/PcxWriter.h"

bool WriteDemoFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error) {
  std::error_code ec;
  // The result in ec is ignored because a missing folder makes the open below fail, and that is
  // reported.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushed before the test, so that a write error held back by buffering shows in the stream
  // state.
  out.flush();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool WriteDemoPcx8(const std::filesystem::path& path, int width, int height,
                   const uint8_t* pixels, const uint8_t* palette, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (!WritePcx8(path.string(), width, height, pixels, palette)) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::string& hostPath, const std::string& bytes) {
  std::string tmp = hostPath + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), hostPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
