/*
 * Wraps the Linux file calls for replacing files: write a synced temporary file, swap or rename it
 * into place, then sync the folder. The functions share no state and report failure by 0 or an
 * empty path, so the order of the steps is up to the caller.
 */
#include "platform/FileSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink cuts a long path without an error and adds no terminator, so a completely filled
    // buffer counts as cut and is doubled.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

int WriteTemporaryFile(const std::string& dir, const void* data, size_t size, unsigned mode,
                       std::string& out) {
  out.clear();
  std::string tmpl = (dir.empty() ? std::string(".") : dir) + "/.kvl2-new.XXXXXX";
  // mkstemp writes the unique name over the X characters, so it needs a writable, terminated copy.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return 0;
  // mkstemp creates the file for its owner only; fchmod sets the wanted bits regardless of the
  // umask.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The call stands before "&& ok" so that it runs after an earlier failure too; in the other
  // order a failed write would leave the descriptor open.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(name.data());
    return 0;
  }
  out = name.data();
  return 1;
}

int ExchangeFiles(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 1 : 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 1 : 0;
}

int SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return 0;
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok ? 1 : 0;
}
