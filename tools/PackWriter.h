#pragma once
#include <string>
#include <vector>

// Collects named entries and writes them as a pack file: a u32 entry count,
// one 256-byte directory entry per file (name NUL-terminated in the first 248
// bytes, u32 start, u32 end one past the last byte, both absolute offsets),
// then the entries' bytes in the order they were added. Little-endian.
class PackWriter {
 public:
  // Names are stored as given (the readers' Windows-style paths). Returns
  // false when the name does not fit its 247 bytes or holds a NUL.
  bool Add(const std::string& name, const std::string& bytes);

  // The whole pack file; false when it would not fit 32-bit offsets.
  bool Build(std::string& out) const;

  // Writes the pack to a host path through a temporary file and a rename.
  bool Write(const std::string& hostPath) const;

 private:
  struct Entry {
    std::string name;
    std::string bytes;
  };
  std::vector<Entry> entries_;
};
