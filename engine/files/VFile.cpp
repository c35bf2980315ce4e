#include "engine/files/VFile.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/core/BinaryIO.h"
#include "engine/core/Log.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"

// A file is a window [start, end) over a binary stream: a pack entry over the
// shared pack stream, a disk file over its own stream with start 0.
struct VFILE {
  FILE* stream = nullptr;
  int embedded = 0;
  long long start = 0;
  long long end = 0;
  long long position = 0;  // absolute offset of the next byte, in [start, end]
  int eofFlag = 0;
  int open = 0;
  VFILE* nextFree = nullptr;
};

namespace {

constexpr int kEntrySize = 256;
constexpr int kNameSize = 248;

struct DataFileEntry {
  char name[kNameSize];
  long long start;
  long long end;
};

struct DataFile {
  FILE* stream = nullptr;
  std::vector<DataFileEntry> directory;
};

DataFile gDataFile;
VFILE* gFreeList = nullptr;
// Every record ever made, so that releasing the pack can detach open entries.
std::vector<VFILE*> gRecords;

bool IsLineEnd(unsigned char c) { return c == 13 || c == 10; }
bool IsBlank(unsigned char c) { return c == 32 || c == 9 || c == 13 || c == 10; }

// Reads from an absolute offset of the file's stream. Every read seeks first:
// the pack stream is shared by all open entries.
size_t ReadAt(VFILE* f, long long offset, void* dst, size_t n) {
  if (!f->stream || n == 0) return 0;
  if (fseeko(f->stream, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(dst, 1, n, f->stream);
}

// A short read means the stream holds less than the window promised (a file
// cut after opening, a read error): the window ends where the data ended.
void ShrinkWindow(VFILE* f, long long newEnd) {
  if (newEnd < f->end) f->end = newEnd;
}

// Byte-wise reading through a small buffer for the word reader; the file's
// position is brought up to date by Commit.
class Cursor {
 public:
  explicit Cursor(VFILE* f) : f_(f), base_(f->position) {}
  bool Next(unsigned char& c) {
    if (idx_ == len_) {
      base_ += static_cast<long long>(len_);
      idx_ = len_ = 0;
      long long avail = f_->end - base_;
      size_t want = avail < static_cast<long long>(sizeof buf_) ? static_cast<size_t>(avail)
                                                                 : sizeof buf_;
      len_ = ReadAt(f_, base_, buf_, want);
      if (len_ < want) ShrinkWindow(f_, base_ + static_cast<long long>(len_));
      if (len_ == 0) {
        f_->eofFlag = 1;
        return false;
      }
    }
    c = buf_[idx_++];
    return true;
  }
  void Unread() { --idx_; }
  void Commit() { f_->position = base_ + static_cast<long long>(idx_); }

 private:
  VFILE* f_;
  long long base_;
  unsigned char buf_[512];
  size_t len_ = 0;
  size_t idx_ = 0;
};

VFILE* NewRecord() {
  VFILE* f = gFreeList;
  if (f) {
    gFreeList = f->nextFree;
  } else {
    f = new (std::nothrow) VFILE;
    if (!f) return nullptr;
    try {
      gRecords.push_back(f);
    } catch (...) {
      delete f;
      return nullptr;
    }
  }
  *f = VFILE{};
  f->open = 1;
  return f;
}

const DataFileEntry* FindEntry(const char* name) {
  for (const DataFileEntry& e : gDataFile.directory)
    if (EqualNoCase(e.name, name)) return &e;
  return nullptr;
}

void LogLine(const char* format, const char* a, long long b) {
  char line[512];
  std::snprintf(line, sizeof line, format, a, b);
  Log(line);
}

bool ReadDirectory(FILE* fp, const char* path, long long fileSize) {
  unsigned char head[4];
  if (fileSize < 4 || std::fread(head, 1, 4, fp) != 4) {
    LogLine("datafile %s has no directory (%lld bytes)", path, fileSize);
    return false;
  }
  long long count = ByteReader(head, sizeof head).U32();
  if (4 + kEntrySize * count > fileSize) {
    LogLine("datafile %s is too short for its directory of %lld entries", path, count);
    return false;
  }
  std::vector<DataFileEntry> directory;
  std::vector<unsigned char> raw;
  try {
    raw.resize(static_cast<size_t>(count) * kEntrySize);
    directory.reserve(static_cast<size_t>(count));
  } catch (...) {
    LogLine("datafile %s: no memory for a directory of %lld entries", path, count);
    return false;
  }
  if (!raw.empty() && std::fread(raw.data(), 1, raw.size(), fp) != raw.size()) {
    LogLine("datafile %s: directory of %lld entries could not be read", path, count);
    return false;
  }
  for (long long i = 0; i < count; ++i) {
    ByteReader r(raw.data() + i * kEntrySize, kEntrySize);
    DataFileEntry e;
    r.Bytes(e.name, kNameSize);
    e.name[kNameSize - 1] = '\0';
    e.start = r.U32();
    e.end = r.U32();
    if (e.start > e.end || e.end > fileSize) {
      char line[512];
      std::snprintf(line, sizeof line, "datafile entry %lld (%s) lies outside the file, skipped",
                    i, e.name);
      Log(line);
      continue;
    }
    directory.push_back(e);
  }
  gDataFile.directory.swap(directory);
  return true;
}

}  // namespace

int vassign(const char* path) {
  vrelease();
  if (!path) return 0;
  FILE* fp = OpenGameFile(path, "rb", PathSource::Code);
  if (!fp) return 0;
  long long size = 0;
  if (!RegularFileSize(fp, size) || !ReadDirectory(fp, path, size)) {
    std::fclose(fp);
    return 0;
  }
  gDataFile.stream = fp;
  return 1;
}

void vrelease() {
  if (gDataFile.stream) std::fclose(gDataFile.stream);
  gDataFile.stream = nullptr;
  std::vector<DataFileEntry>().swap(gDataFile.directory);
  for (VFILE* f : gRecords) {
    if (f->open && f->embedded) {
      f->stream = nullptr;
      f->start = f->end = f->position = 0;
      f->eofFlag = 1;
    }
  }
}

VFILE* vopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  bool reading = mode[0] == 'r';

  // A loose file always takes precedence over a packed one.
  if (FILE* fp = OpenGameFile(name, mode, PathSource::Data)) {
    long long size = 0;
    bool regular = RegularFileSize(fp, size);
    if (regular || !reading) {
      VFILE* f = NewRecord();
      if (!f) {
        std::fclose(fp);
        return nullptr;
      }
      // The window is the file's size at opening, read like a pack entry.
      f->stream = fp;
      f->end = size;
      return f;
    }
    std::fclose(fp);  // a folder or a device is not a data file
  }

  if (!reading || !gDataFile.stream) return nullptr;
  const DataFileEntry* e = FindEntry(name);
  if (!e) return nullptr;
  VFILE* f = NewRecord();
  if (!f) return nullptr;
  f->stream = gDataFile.stream;
  f->embedded = 1;
  f->start = f->position = e->start;
  f->end = e->end;
  return f;
}

int vclose(VFILE* file) {
  if (!file || !file->open) return EOF;
  int result = 0;
  if (!file->embedded && file->stream) result = std::fclose(file->stream);
  *file = VFILE{};
  file->nextFree = gFreeList;
  gFreeList = file;
  return result;
}

int veof(VFILE* file) { return file ? file->eofFlag : 1; }

int vseek(VFILE* file, long long offset, int origin) {
  if (!file) return -1;
  long long base;
  switch (origin) {
    case 0: base = file->start; break;
    case 1: base = file->position; break;
    case 2: base = file->end; break;
    default: return -1;
  }
  // Compared as distances so that no offset can overflow the sum.
  if (offset > file->end - base)
    file->position = file->end;
  else if (offset < file->start - base)
    file->position = file->start;
  else
    file->position = base + offset;
  file->eofFlag = 0;
  if (!file->stream) return -1;
  return fseeko(file->stream, static_cast<off_t>(file->position), SEEK_SET) == 0 ? 0 : -1;
}

size_t vread(void* buf, size_t size, size_t count, VFILE* file) {
  if (!file || file->eofFlag || size == 0 || count == 0) return 0;
  unsigned long long remaining = static_cast<unsigned long long>(file->end - file->position);
  size_t bytes;
  bool cut = false;
  if (count > remaining / size) {
    bytes = static_cast<size_t>(remaining);
    cut = true;
  } else {
    bytes = size * count;
  }
  size_t got = ReadAt(file, file->position, buf, bytes);
  if (got < bytes) {
    ShrinkWindow(file, file->position + static_cast<long long>(got));
    cut = true;
  }
  file->position += static_cast<long long>(got);
  if (cut) file->eofFlag = 1;
  return got / size;
}

char* vgets(char* buf, int n, VFILE* file) {
  if (!file || !buf || n <= 0) return nullptr;
  if (file->position >= file->end) file->eofFlag = 1;
  if (file->eofFlag) return nullptr;

  long long avail = file->end - file->position;
  size_t k = avail < n ? static_cast<size_t>(avail) : static_cast<size_t>(n);
  size_t got = ReadAt(file, file->position, buf, k);
  if (got < k) {
    ShrinkWindow(file, file->position + static_cast<long long>(got));
    k = got;
    if (k == 0) {
      file->eofFlag = 1;
      return nullptr;
    }
  }
  const size_t last = static_cast<size_t>(n) - 1;
  for (size_t i = 0; i < k; ++i) {
    unsigned char c = static_cast<unsigned char>(buf[i]);
    if (i == last) {
      // The buffer is full. A line end in its last byte is consumed and
      // replaced by the terminator alone, so no empty line follows.
      long long consumed = static_cast<long long>(last);
      if (IsLineEnd(c)) {
        ++consumed;
        unsigned char next;
        if (file->position + consumed < file->end &&
            ReadAt(file, file->position + consumed, &next, 1) == 1 && IsLineEnd(next) &&
            next != c)
          ++consumed;
      }
      buf[last] = '\0';
      file->position += consumed;
      return buf;
    }
    if (IsLineEnd(c)) {
      long long consumed = static_cast<long long>(i) + 1;
      if (i + 1 < k && IsLineEnd(static_cast<unsigned char>(buf[i + 1])) &&
          static_cast<unsigned char>(buf[i + 1]) != c)
        ++consumed;
      buf[i] = '\n';
      buf[i + 1] = '\0';
      file->position += consumed;
      return buf;
    }
  }
  // The window ended inside the buffer: the last line needs no line end.
  buf[k] = '\0';
  file->position += static_cast<long long>(k);
  return buf;
}

long long vtell(VFILE* file) { return file ? file->position - file->start : -1; }

int vgetc(VFILE* file) {
  unsigned char c;
  return vread(&c, 1, 1, file) == 1 ? c : 0;
}

int vgetword(char* buf, int capacity, VFILE* file) {
  if (!buf) capacity = 0;
  if (!file || file->eofFlag) {
    // A read at the end sets the flag, as it would byte by byte.
    if (file) file->eofFlag = 1;
    if (capacity > 0) buf[0] = '\0';
    return 1;
  }
  Cursor in(file);
  unsigned char c = 0;
  bool got;
  while ((got = in.Next(c)) && IsBlank(c)) {
  }
  int len = 0;
  while (got && c != 0 && !IsBlank(c)) {
    if (len < capacity - 1) buf[len++] = static_cast<char>(c);
    got = in.Next(c);
  }
  if (got && c == 13) {
    // Drop the LF of a CR LF pair; any other byte belongs to what follows.
    unsigned char next;
    if (in.Next(next) && next != 10) in.Unread();
  }
  in.Commit();
  if (capacity > 0) buf[len] = '\0';
  return 1;
}
