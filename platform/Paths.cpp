/*
 * Turns Windows-style game paths into host paths and does the file work on top of that.
 * ResolveGamePath splits a path into components and looks each one up in the directory built so
 * far; the functions that take a game path go through it before they touch the disk. Relative
 * results hold only for the current working directory, so ChangeDirectory alters what the same
 * game path means.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/AsciiCase.h"

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Finds the entry of dir matching name without regard to case. An exact match
// wins; among several case variants the byte-wise smallest is taken, so the
// choice does not depend on the directory's order.
bool MatchComponent(const std::string& dir, const std::string& name, std::string& found) {
  std::string probe = dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
  if (Exists(probe)) {
    found = name;
    return true;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    // With "DATA" and "Data" on disk and "data" asked for, "DATA" is taken, since 'A' (65) sorts
    // below 'a' (97).
    if (EqualNoCase(n, name) && (!any || n < std::string_view(found))) {
      found.assign(n);
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

}  // namespace

bool ResolveGamePath(std::string_view gamePath, PathSource source, std::string& out) {
  out.clear();
  std::string p(gamePath);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty()) return false;
  // The host calls take C strings and would stop at an embedded NUL, opening another name than the
  // one checked here.
  if (std::memchr(p.data(), '\0', p.size())) return false;
  bool absolute = p[0] == '/';
  bool drive = p.size() >= 2 && p[1] == ':' &&
               ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
  if (drive) return false;  // no drive letters on this system
  if (absolute && source == PathSource::Data) return false;

  std::vector<std::string> parts;
  size_t i = 0;
  // Empty parts from doubled or trailing slashes and "." are dropped: "dat//./kvl2.ini" gives
  // "dat" and "kvl2.ini".
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && source == PathSource::Data) return false;
    parts.push_back(std::move(part));
  }
  if (parts.empty()) {
    out = absolute ? "/" : ".";
    return true;
  }

  std::string cur = absolute ? "/" : "";
  bool missing = false;
  for (const std::string& part : parts) {
    std::string found = part;
    // Below a missing component nothing can be looked up, so the rest is kept as written. ".." has
    // no case to match and is passed through.
    if (!missing && part != "..") {
      std::string dir = cur;
      if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      if (!MatchComponent(dir, part, found)) {
        missing = true;
        found = part;
      }
    }
    if (!cur.empty() && cur.back() != '/') cur += '/';
    cur += found;
  }
  out = cur;
  return true;
}

FILE* OpenGameFile(std::string_view gamePath, const char* mode, PathSource source) {
  std::string host;
  if (!ResolveGamePath(gamePath, source, host)) return nullptr;
  std::string m(mode);
  // "r" becomes "rb" and "r+" becomes "r+b".
  if (m.find('b') == std::string::npos) m += 'b';
  return std::fopen(host.c_str(), m.c_str());
}

bool GameFileExists(std::string_view gamePath, PathSource source) {
  std::string host;
  return ResolveGamePath(gamePath, source, host) && Exists(host);
}

bool ReadWholeFile(std::string_view gamePath, std::string& bytes, PathSource source) {
  bytes.clear();
  FILE* f = OpenGameFile(gamePath, "rb", source);
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread returns 0 both at the end and on an error; ferror tells them apart. On an error the
  // bytes read so far stay in bytes.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Compacts in place, with w never ahead of r. In CR CR LF only the second CR is dropped.
void FoldCrLf(std::string& text) {
  size_t w = 0;
  for (size_t r = 0; r < text.size(); ++r) {
    if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n') continue;
    text[w++] = text[r];
  }
  text.resize(w);
}

int WriteFileAtomic(std::string_view gamePath, const void* data, size_t size) {
  std::string host;
  if (!ResolveGamePath(gamePath, PathSource::Code, host)) return 0;
  // Being in the same folder keeps the rename within one file system, where it replaces the target
  // in one step.
  std::string tmp = host + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return 0;
  bool ok = std::fwrite(data, 1, size, f) == size;
  // Each step runs even after a failure, so the stream is closed either way. The data must reach
  // the disk before the rename puts it under the real name.
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), host.c_str()) != 0) {
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
}

bool ChangeDirectory(const std::string& hostPath) { return ::chdir(hostPath.c_str()) == 0; }

bool MakeGameDirectory(std::string_view gamePath) {
  std::string host;
  if (!ResolveGamePath(gamePath, PathSource::Code, host)) return false;
  if (IsDirectory(host)) return true;
  // The second test accepts a folder that appeared between the first test and mkdir. A missing
  // parent is not created and makes the call fail.
  return ::mkdir(host.c_str(), 0755) == 0 || IsDirectory(host);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileSize(FILE* stream, long long& size) {
  size = 0;
  struct stat st;
  if (!stream || ::fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<long long>(st.st_size);
  return true;
}
