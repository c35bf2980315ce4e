/*
 * Lays out the whole pack in memory, directory first and contents behind it, then passes the bytes
 * to WriteFileReplacing. Build starts by clearing its output and leaves the entries alone, so more
 * can be added and the pack built again.
 */
#include "tools/PackWriter.h"

#include <cstdint>

#include "tools/DemoFiles.h"

namespace {

constexpr size_t kEntrySize = 256;
constexpr size_t kNameSize = 248;

void PutU32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool PackWriter::Add(const std::string& name, const std::string& bytes) {
  // Build copies no terminator, so the 248th byte must stay zero.
  if (name.size() > kNameSize - 1 || name.find('\0') != std::string::npos) return false;
  entries_.push_back({name, bytes});
  return true;
}

bool PackWriter::Build(std::string& out) const {
  out.clear();
  // Summed in 64 bits, so an oversized pack is caught before any offset is narrowed.
  uint64_t total = 4 + kEntrySize * static_cast<uint64_t>(entries_.size());
  for (const Entry& e : entries_) total += e.bytes.size();
  if (total > UINT32_MAX) return false;

  out.assign(4 + kEntrySize * entries_.size(), '\0');
  PutU32(out, 0, static_cast<uint32_t>(entries_.size()));
  size_t at = 4;
  for (const Entry& e : entries_) {
    out.replace(at, e.name.size(), e.name);
    // The buffer's size before and after the append gives both offsets: a single 10-byte entry
    // gets 260 and 270.
    uint32_t start = static_cast<uint32_t>(out.size());
    out += e.bytes;
    PutU32(out, at + kNameSize, start);
    PutU32(out, at + kNameSize + 4, static_cast<uint32_t>(out.size()));
    at += kEntrySize;
  }
  return true;
}

bool PackWriter::Write(const std::string& hostPath) const {
  std::string bytes;
  return Build(bytes) && WriteFileReplacing(hostPath, bytes);
}
