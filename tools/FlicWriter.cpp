/*
 * Builds FLIC animations as byte strings from the inside out: the chunk builders return a type and
 * a payload, FlicFrameBytes wraps chunks into a frame, and FlicFileBytes puts a 128-byte header
 * before the frames. EncodeFlc and EncodeFli drive this for a whole animation, and their delta
 * chunks share Packets for the coding of changed lines. Numbers are stored low byte first whatever
 * the host's byte order.
 */
#include "tools/FlicWriter.h"

#include <algorithm>

namespace {
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
void Set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Writes one packet that starts at colour 0. A count of 256 does not fit its byte and is stored as
// 0; entries past 256 are dropped. A shift of 2 turns components of 0 to 255 into 0 to 63, so 0xFF
// becomes 63.
FlicChunk Colour(const std::vector<uint32_t>& palette, uint16_t type, int shift) {
  FlicChunk c{type, {}};
  size_t n = std::min<size_t>(palette.size(), 256);
  Put16(c.payload, 1);
  c.payload += char(0);
  c.payload += char(n == 256 ? 0 : n);
  for (size_t i = 0; i < n; ++i) {
    c.payload += char(((palette[i] >> 16) & 0xFF) >> shift);
    c.payload += char(((palette[i] >> 8) & 0xFF) >> shift);
    c.payload += char((palette[i] & 0xFF) >> shift);
  }
  return c;
}

// Runs of at least three equal units repeat; the rest are copied. unit is
// one byte (FLI) or two (FLC); appends skip/count packets, answers their count.
int Packets(std::string& out, const uint8_t* prev, const uint8_t* cur, int units, int unit) {
  auto same = [&](int i) { return prev && std::equal(cur + i * unit, cur + (i + 1) * unit, prev + i * unit); };
  auto eq = [&](int a, int b) { return std::equal(cur + a * unit, cur + (a + 1) * unit, cur + b * unit); };
  int packets = 0, i = 0, last = 0;
  while (i < units) {
    if (same(i)) { ++i; continue; }
    // Skips count pixels; a packet that copies nothing carries the rest.
    const int maxSkip = 255 - 255 % unit;
    // Skips are in bytes even when the units are words. With two-byte units the limit is 254, so a
    // gap of 300 becomes the packet 254, 0 and then a skip of 46.
    int skip = (i - last) * unit;
    while (skip > maxSkip) {
      out += char(maxSkip);
      out += char(0);
      ++packets;
      skip -= maxSkip;
    }
    int run = 1;
    while (i + run < units && run < 127 && eq(i, i + run)) ++run;
    out += char(skip);
    if (run >= 3) {
      out += char(-run);
      out.append(reinterpret_cast<const char*>(cur + i * unit), unit);
      i += run;
    } else {
      // Copies up to the next unchanged unit or the start of three equal ones: changed units A B C
      // C C give a copy of A B, and the next pass codes the run of C.
      int n = 0;
      while (i + n < units && n < 127 && !same(i + n) &&
             !(i + n + 2 < units && eq(i + n, i + n + 1) && eq(i + n, i + n + 2)))
        ++n;
      if (n == 0) n = 1;
      out += char(n);
      out.append(reinterpret_cast<const char*>(cur + i * unit), size_t(n) * unit);
      i += n;
    }
    last = i;
    ++packets;
  }
  return packets;
}
}  // namespace

std::string FlicChunkBytes(const FlicChunk& chunk) {
  std::string s;
  // The size counts its own header too: four bytes of size and two of type.
  Put32(s, uint32_t(chunk.payload.size() + 6));
  Put16(s, chunk.type);
  return s + chunk.payload;
}

std::string FlicFrameBytes(const std::vector<FlicChunk>& chunks) {
  std::string body;
  for (const FlicChunk& c : chunks) body += FlicChunkBytes(c);
  std::string s;
  Put32(s, uint32_t(body.size() + 16));
  Put16(s, 0xF1FA);
  Put16(s, uint32_t(chunks.size()));
  s.append(8, '\0');
  return s + body;
}

std::string FlicFileBytes(uint16_t type, int width, int height, int frameCount,
                          const std::vector<std::string>& frames, uint32_t speedMs) {
  std::string s(128, '\0');
  s[4] = char(type & 0xFF);
  s[5] = char(type >> 8);
  s[6] = char(frameCount & 0xFF);
  s[7] = char(frameCount >> 8);
  s[8] = char(width & 0xFF);
  s[9] = char(width >> 8);
  s[10] = char(height & 0xFF);
  s[11] = char(height >> 8);
  s[12] = 8;
  // FLI counts its speed in 1/70 s.
  Set32(s, 16, type == 0xAF11 ? speedMs * 70 / 1000 : speedMs);
  for (const std::string& f : frames) s += f;
  Set32(s, 0, uint32_t(s.size()));
  // The offsets of the first and second frames. After the ring frame a player can go on at the
  // second, since the ring frame already shows the first picture.
  if (type == 0xAF12 && !frames.empty()) {
    Set32(s, 80, 128);
    Set32(s, 84, uint32_t(128 + frames[0].size()));
  }
  return s;
}

FlicChunk FlicColour256(const std::vector<uint32_t>& palette) { return Colour(palette, 4, 0); }
FlicChunk FlicColour64(const std::vector<uint32_t>& palette) { return Colour(palette, 11, 2); }

// Each line opens with a zero byte in the place of a packet count, and its packets add up to
// width. The row 5 5 5 7 8 becomes 3, 5 and then -2, 7, 8.
FlicChunk FlicByteRun(int width, int height, const std::vector<uint8_t>& picture) {
  FlicChunk c{15, {}};
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = picture.data() + size_t(y) * width;
    c.payload += char(0);
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        c.payload += char(run);
        c.payload += char(row[x]);
        x += run;
        continue;
      }
      int n = 1;
      while (x + n < width && n < 127 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
      c.payload += char(-n);
      c.payload.append(reinterpret_cast<const char*>(row + x), n);
      x += n;
    }
  }
  return c;
}

FlicChunk FlicCopy(const std::vector<uint8_t>& picture) {
  return FlicChunk{16, std::string(picture.begin(), picture.end())};
}

// The first word counts the changed lines only and is filled in at the end. The top two bits tell
// the words before a line's packets apart: 11 skips lines, 10 carries the last pixel of an odd
// width, 00 is the packet count.
FlicChunk FlicDeltaFlc(int width, int height, const std::vector<uint8_t>& prev,
                       const std::vector<uint8_t>& cur) {
  FlicChunk c{7, {}};
  Put16(c.payload, 0);
  int lines = 0, skipped = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = prev.data() + size_t(y) * width;
    const uint8_t* q = cur.data() + size_t(y) * width;
    bool oddChanged = (width & 1) && p[width - 1] != q[width - 1];
    if (std::equal(q, q + width, p)) {
      ++skipped;
      continue;
    }
    // Three unchanged lines give 0xFFFD, which is -3 in 16 bits. Unchanged lines at the bottom are
    // not written, as nothing follows them.
    if (skipped) Put16(c.payload, uint32_t(65536 - skipped) & 0xFFFF);
    skipped = 0;
    if (oddChanged) Put16(c.payload, 0x8000u | q[width - 1]);
    std::string packets;
    int n = Packets(packets, p, q, width / 2, 2);
    Put16(c.payload, uint32_t(n));
    c.payload += packets;
    ++lines;
  }
  c.payload[0] = char(lines & 0xFF);
  c.payload[1] = char(lines >> 8);
  return c;
}

FlicChunk FlicDeltaFli(int width, int height, const std::vector<uint8_t>& prev,
                       const std::vector<uint8_t>& cur) {
  FlicChunk c{12, {}};
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y) {
    if (!std::equal(cur.begin() + y * width, cur.begin() + (y + 1) * width, prev.begin() + y * width)) {
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first < 0) first = last = 0;
  Put16(c.payload, uint32_t(first));
  Put16(c.payload, uint32_t(last - first + 1));
  for (int y = first; y <= last; ++y) {
    std::string packets;
    int n = Packets(packets, prev.data() + size_t(y) * width, cur.data() + size_t(y) * width,
                    width, 1);
    c.payload += char(n);  // lines here stay short enough for a byte
    c.payload += packets;
  }
  return c;
}

// Needs at least one picture, each of width * height bytes. With a single picture the ring frame
// is a delta without changed lines.
std::string EncodeFlc(int width, int height, const std::vector<std::vector<uint8_t>>& pictures,
                      const std::vector<uint32_t>& palette, uint32_t speedMs) {
  std::vector<std::string> frames;
  frames.push_back(FlicFrameBytes({FlicColour256(palette), FlicByteRun(width, height, pictures[0])}));
  for (size_t i = 1; i < pictures.size(); ++i)
    frames.push_back(FlicFrameBytes({FlicDeltaFlc(width, height, pictures[i - 1], pictures[i])}));
  frames.push_back(FlicFrameBytes({FlicDeltaFlc(width, height, pictures.back(), pictures[0])}));
  return FlicFileBytes(0xAF12, width, height, int(pictures.size()), frames, speedMs);
}

std::string EncodeFli(int width, int height, const std::vector<std::vector<uint8_t>>& pictures,
                      const std::vector<uint32_t>& palette) {
  std::vector<std::string> frames;
  frames.push_back(FlicFrameBytes({FlicColour64(palette), FlicByteRun(width, height, pictures[0])}));
  for (size_t i = 1; i < pictures.size(); ++i)
    frames.push_back(FlicFrameBytes({FlicDeltaFli(width, height, pictures[i - 1], pictures[i])}));
  frames.push_back(FlicFrameBytes({FlicDeltaFli(width, height, pictures.back(), pictures[0])}));
  // 25 ms is stored as 25 * 70 / 1000 = 1 tick, because the integer division drops the fraction.
  return FlicFileBytes(0xAF11, width, height, int(pictures.size()), frames, 25);
}
