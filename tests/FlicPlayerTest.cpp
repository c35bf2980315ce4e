/*
 * Builds FLIC files in memory, decodes them through FlicSurface and compares the locked surface
 * with the source pictures looked up in the palette. Whole films come from the encoder, while
 * hand-made chunks pin down single packet forms. The playback tests drive FlicBehaviour with a
 * virtual clock: SyncClock sets the starting time, and Step then decodes as many frames as have
 * fallen due. Damaged files go through the disk path, where they must be refused with a log line
 * and ignore later calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "frontend/media/FlicPlayer.h"
#include "platform/Paths.h"
#include "platform/Surface.h"
#include "tests/TestSupport.h"
#include "tools/FlicWriter.h"

namespace {

constexpr PixelFormat kFmt = PixelFormat::Xrgb8888;
// Shared by the playback tests and not reset between them, so each sets it before SyncClock.
uint32_t gNow = 0;
uint32_t VirtualNow() { return gNow; }

// Opening the log again must drop earlier lines: the damaged files all use the same name, and a
// count of one holds only if each capture starts from a fresh log.
class LogCapture {
 public:
  LogCapture() { OpenLog("flic.log", "start"); }
  int Count(const std::string& part) const {
    std::string t;
    ReadWholeFile("flic.log", t);
    int n = 0;
    // The search goes on one character after a hit, so overlapping matches count separately.
    for (size_t at = t.find(part); at != std::string::npos; at = t.find(part, at + 1)) ++n;
    return n;
  }
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Colour i is a distinct grey-blue, never black except index 0.
std::vector<uint32_t> Palette() {
  std::vector<uint32_t> p(256);
  // Index 1 becomes 0x01FE54: red 1, green 254, blue 1 ^ 0x55. By this formula index 0 would be
  // 0x00FF55, hence the separate line that makes it black.
  for (int i = 0; i < 256; ++i) p[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i ^ 0x55);
  p[0] = 0;
  return p;
}

// Picture k: a moving bar and a run of equal bytes, so every packet kind appears.
std::vector<uint8_t> Picture(int w, int h, int k) {
  std::vector<uint8_t> p(size_t(w) * h);
  // The background repeats the values 1 to 4 along diagonals, so neighbouring pixels differ and do
  // not form runs by themselves.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(((x + y) & 3) + 1);
  for (int y = 0; y < h; ++y) p[size_t(y) * w + (k % w)] = uint8_t(20 + k);
  // Written after the bar so that it covers it and stays one unbroken run. With k = 1 and width 9,
  // row 1 starts with six bytes of 101, over the bar at column 1.
  if (k % 2 && w > 6)
    for (int x = 0; x < 6; ++x) p[size_t(k % h) * w + x] = uint8_t(100 + k);
  return p;
}

// Each pixel's 0x00RRGGBB through the surface.
std::vector<uint32_t> Shown(FlicSurface& f) {
  SurfacePixels px;
  std::vector<uint32_t> out;
  // A failed lock returns an empty list, which cannot equal an expected picture, so the comparison
  // fails instead of reading bad memory.
  if (f.GetDDSurface()->Lock(&px) != kSurfaceOk) return out;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      uint32_t v;
      // Rows are pitch bytes apart, which may be more than width * 4. The copy avoids an unaligned
      // read, and the mask below drops the unused top byte.
      std::memcpy(&v, px.pixels + size_t(y) * px.pitch + size_t(x) * 4, 4);
      out.push_back(v & 0xFFFFFF);
    }
  f.GetDDSurface()->Unlock();
  return out;
}

std::vector<uint32_t> Expected(const std::vector<uint8_t>& picture) {
  std::vector<uint32_t> pal = Palette(), out;
  for (uint8_t i : picture) out.push_back(pal[i]);
  return out;
}

TEST(FlicPlayer, WriterFlcRoundTripsEveryFrameAndTheRingOnASmallPicture) {
  // 9 x 5: a full palette payload is far bigger than the picture, and the odd
  // width uses the last-pixel word of the word delta.
  const int w = 9, h = 5, n = 6;
  std::vector<std::vector<uint8_t>> pics;
  for (int k = 0; k < n; ++k) pics.push_back(Picture(w, h, k));
  FlicSurface f(kFmt, Bytes(EncodeFlc(w, h, pics, Palette())), "small.flc");
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.GetFrameCount(), n);
  // Twelve decodes: six frames, the ring frame counted as frame 1, then frames 2 to 6. The second
  // round therefore proves that the ring left a picture the later deltas can build on.
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < n; ++k) {
      f.DecodeNextFrame();
      if (round == 1 && k == 0) {
        // the ring frame brought the first picture back as frame 1
        EXPECT_EQ(f.GetFrame(), 1);
        EXPECT_EQ(Shown(f), Expected(pics[0]));
        continue;
      }
      EXPECT_EQ(f.GetFrame(), k + 1);
      EXPECT_EQ(Shown(f), Expected(pics[k]))
          << "round " << round << " frame " << k;
    }
}

TEST(FlicPlayer, WriterFliFindsFrameTwoFromFrameOnesSize) {
  const int w = 12, h = 7;
  std::vector<std::vector<uint8_t>> pics = {Picture(w, h, 0), Picture(w, h, 1), Picture(w, h, 2)};
  std::string file = EncodeFli(w, h, pics, Palette());
  // An FLC header keeps the offsets of frames 1 and 2 here, four bytes each. With zeros, the
  // decoder must work out where frame 2 starts.
  ASSERT_EQ(file.substr(80, 8), std::string(8, '\0'));  // FLI keeps no offsets
  FlicSurface f(kFmt, Bytes(file), "a.fli");
  ASSERT_TRUE(f.IsOpen());
  // 6-bit colour: each component keeps its top six bits
  std::vector<uint32_t> want;
  // Losing the low two bits turns 0x01FE54 into 0x00FC54.
  for (uint32_t c : Expected(pics[0])) want.push_back(c & 0xFCFCFC);
  f.DecodeNextFrame();
  EXPECT_EQ(Shown(f), want);
  for (int k = 1; k < 3; ++k) f.DecodeNextFrame();  // frames 2, 3
  f.DecodeNextFrame();                              // ring: frame 1 again
  f.DecodeNextFrame();                              // frame 2 found from frame 1's size
  want.clear();
  for (uint32_t c : Expected(pics[1])) want.push_back(c & 0xFCFCFC);
  EXPECT_EQ(f.GetFrame(), 2);
  EXPECT_EQ(Shown(f), want);
}

// Hand-made chunks on a 4 x 3 picture, each decoded after a black frame
// with a palette where colour i is 0x0i0i0i.
struct ChunkCase {
  const char* name;
  FlicChunk chunk;
  std::vector<uint8_t> indices;  // expected colour index per pixel
};

// Takes numbers rather than a literal so that zero bytes in the middle are kept. Each value is cut
// to one byte, so 0xFE is read by the decoder as the signed count -2.
std::string Raw(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += char(v);
  return s;
}

TEST(FlicPlayer, HandMadeChunksOfEveryTypeGiveTheirPixels) {
  std::vector<uint32_t> pal(16);
  for (int i = 0; i < 16; ++i) pal[i] = uint32_t(i) * 0x010101u;
  // In the byte run each line opens with a packet count that has to be ignored; the last line says
  // 9 but holds one packet. There a positive count repeats and a negative one copies: 2, 5 gives 5
  // 5, then 0xFE, 6, 7 gives 6 7. The byte delta uses the signs the other way round. In the word
  // delta, 0xFFFF is -1 and skips one line.
  const std::vector<ChunkCase> cases = {
      {"byte run", {15, Raw({0, 2, 5, 0xFE, 6, 7, 0, 0xFC, 1, 2, 3, 4, 9, 4, 8})},
       {5, 5, 6, 7, 1, 2, 3, 4, 8, 8, 8, 8}},
      {"copy", {16, Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      // from line 1, two lines: skip 1 then copy 2; repeat 9 three times
      {"byte delta", {12, Raw({1, 0, 2, 0, 1, 1, 2, 3, 4, 1, 0, 0xFD, 9})},
       {0, 0, 0, 0, 0, 3, 4, 0, 9, 9, 9, 0}},
      // two lines: skip one line, then words; line 2 repeats a word
      {"word delta", {7, Raw({2, 0, 0xFF, 0xFF, 1, 0, 0, 1, 5, 6, 1, 0, 0, 0xFE, 7, 8})},
       {0, 0, 0, 0, 5, 6, 0, 0, 7, 8, 7, 8}},
      {"black", {13, ""}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"stamp skipped", {18, Raw({1, 2, 3})}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"unknown skipped", {99, Raw({1})}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const ChunkCase& c : cases) {
    std::vector<std::string> frames = {FlicFrameBytes({FlicColour256(pal), {13, ""}}),
                                       FlicFrameBytes({c.chunk})};
    FlicSurface f(kFmt, Bytes(FlicFileBytes(0xAF12, 4, 3, 2, frames)), c.name);
    ASSERT_TRUE(f.IsOpen()) << c.name;
    f.DecodeNextFrame();
    f.DecodeNextFrame();
    std::vector<uint32_t> want;
    for (uint8_t i : c.indices) want.push_back(pal[i]);
    EXPECT_EQ(Shown(f), want) << c.name;
  }
}

TEST(FlicPlayer, PalettePacketsSkipAndGoOnAfterTheLastColourSet) {
  // colour 0 .. : skip 2, set 1 (colour 2); skip 1, set 1 (colour 4)
  FlicChunk colours{4, Raw({2, 0, 2, 1, 10, 20, 30, 1, 1, 40, 50, 60})};
  // The picture shows colours 2 and 4 directly. If the second skip counted from colour 2 instead
  // of from 3, the last colour would land in entry 3 and the second pixel would be wrong.
  FlicChunk picture{16, Raw({2, 4, 0, 0})};
  FlicSurface f(kFmt, Bytes(FlicFileBytes(0xAF12, 2, 2, 1, {FlicFrameBytes({colours, picture})})), "p");
  ASSERT_TRUE(f.IsOpen());
  f.DecodeNextFrame();
  EXPECT_EQ(Shown(f), (std::vector<uint32_t>{0x0A141E, 0x28323C, 0, 0}));
}

std::string TenFrames() {
  std::vector<std::vector<uint8_t>> pics;
  for (int k = 0; k < 10; ++k) pics.push_back(Picture(8, 4, k));
  return EncodeFlc(8, 4, pics, Palette());
}

TEST(FlicPlayer, OnTheClockFrameKIsShownAt25kMsAndTheLoopIs250Ms) {
  // Both settings must keep the same timing: reading frame 1 again after the ring may not lengthen
  // the 250 ms loop.
  for (bool loopToFirst : {false, true}) {
    FlicSurface f(kFmt, Bytes(TenFrames()), "ten.flc");
    ASSERT_TRUE(f.IsOpen());
    if (loopToFirst) f.SetLoopToFirstFrame();
    FlicBehaviour b(&f, 40, VirtualNow);
    gNow = 1000;
    b.SyncClock();
    for (int t = 25; t <= 1000; t += 25) {
      gNow = 1000 + uint32_t(t);
      b.Step();
      // The first frame is due at 25 ms, so k is 1 there. At 250 ms k is 0, which stands for frame
      // 10, and at 275 ms the loop is back at frame 1.
      int k = (t / 25) % 10;
      EXPECT_EQ(f.GetFrame(), k == 0 ? 10 : k) << t << " ms, loop to first " << loopToFirst;
      // Frame k shows picture k - 1. Ticks with k = 0 are left out because they would ask for
      // picture -1.
      if (!loopToFirst && k != 0) EXPECT_EQ(Shown(f), Expected(Picture(8, 4, k - 1))) << t;
    }
  }
}

TEST(FlicPlayer, AfterTheRingTheLoopReadsFrameOneWhenAsked) {
  FlicSurface f(kFmt, Bytes(TenFrames()), "ten.flc");
  f.SetLoopToFirstFrame();
  for (int i = 0; i < 11; ++i) f.DecodeNextFrame();  // ten frames and the ring
  EXPECT_EQ(f.GetFrame(), 1);
  // frame 1's own data over the ring's picture: still the first picture
  f.DecodeNextFrame();
  EXPECT_EQ(Shown(f), Expected(Picture(8, 4, 0)));
}

TEST(FlicPlayer, AFileWithoutRingLoopsToFrameOneAtTheEndOfItsData) {
  std::vector<std::vector<uint8_t>> pics = {Picture(8, 4, 0), Picture(8, 4, 1), Picture(8, 4, 2)};
  std::vector<std::string> frames = {
      FlicFrameBytes({FlicColour256(Palette()), FlicByteRun(8, 4, pics[0])}),
      FlicFrameBytes({FlicDeltaFlc(8, 4, pics[0], pics[1])}),
      FlicFrameBytes({FlicDeltaFlc(8, 4, pics[1], pics[2])})};
  FlicSurface f(kFmt, Bytes(FlicFileBytes(0xAF12, 8, 4, 3, frames)), "noring");
  ASSERT_TRUE(f.IsOpen());
  // The header promises three frames and no ring data follows them. The fourth call finds the data
  // used up and must read frame 1 itself, whose full byte run does not depend on the picture left
  // on the surface.
  for (int i = 0; i < 4; ++i) f.DecodeNextFrame();
  EXPECT_EQ(f.GetFrame(), 1);
  EXPECT_EQ(Shown(f), Expected(pics[0]));
  f.DecodeNextFrame();
  EXPECT_EQ(Shown(f), Expected(pics[1]));
}

TEST(FlicPlayer, ThePageResumesOneFrameOnAfterAMinuteAway) {
  FlicSurface f(kFmt, Bytes(TenFrames()), "ten.flc");
  FlicBehaviour b(&f, 40, VirtualNow);
  gNow = 5000;
  b.SyncClock();
  // 75 ms at 25 ms a frame makes three frames due in one Step.
  gNow += 75;
  b.Step();
  ASSERT_EQ(f.GetFrame(), 3);
  gNow += 60000;  // page hidden: nothing steps
  // Sets the starting time again. Without it the minute away would count as 60000 / 25 = 2400
  // frames due, and the next Step would try to catch up.
  b.SyncClock();
  b.Step();
  EXPECT_EQ(f.GetFrame(), 3);
  gNow += 25;
  b.Step();
  EXPECT_EQ(f.GetFrame(), 4);
}

TEST(FlicPlayer, OneStepDecodesAtMostOneCycle) {
  FlicSurface f(kFmt, Bytes(TenFrames()), "ten.flc");
  FlicBehaviour b(&f, 40, VirtualNow);
  gNow = 0;
  b.SyncClock();
  // Unsigned, the distance from 0 is about 4.29 billion ms, or some 171 million frames; without a
  // limit one Step would appear to hang. Only the range is checked, since the frame reached
  // depends on how the limit is applied.
  gNow = 0xFFFFFFF0u;  // a clock far off (and behind, across the wrap)
  b.Step();
  EXPECT_GE(f.GetFrame(), 1);
  EXPECT_LE(f.GetFrame(), 10);
}

struct Damage {
  const char* name;
  std::string file;
};

TEST(FlicPlayer, DamagedFilesAreRefusedWithOneLineAndStayInert) {
  ScopedTempDir dir;
  std::string good = TenFrames();
  // Overwrites bytes in place on a copy, so the length and the other fields stay valid and only
  // the named damage can cause the refusal.
  auto with = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // first frame's first chunk sits at 128 + 16
  const size_t chunk = 128 + 16;
  auto frameWith = [](const FlicChunk& c) {
    return FlicFileBytes(0xAF12, 8, 4, 1, {FlicFrameBytes({c})});
  };
  const std::vector<Damage> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 100)},
      {"chunk size 3", with(chunk, Raw({3, 0, 0, 0}))},
      {"chunk beyond frame", with(chunk, Raw({0, 0, 1, 0}))},
      {"zero frames", with(6, Raw({0, 0}))},
      {"huge frame count", with(6, Raw({0xFF, 0xFF}))},
      {"huge size", with(8, Raw({0xFF, 0xFF, 0xFF, 0xFF}))},
      {"frame 1 offset outside", with(80, Raw({0xFF, 0xFF, 0xFF, 0x7F}))},
      {"foreign type", with(4, Raw({0x34, 0x12}))},
      {"huge line count", frameWith({7, Raw({0xFF, 0xFF, 1, 0, 0, 1, 1, 2})})},
      {"huge palette packets", frameWith({4, Raw({0xFF, 0xFF, 0, 0})})},
      {"palette past 256", frameWith({4, Raw({1, 0, 200, 100})})},
      {"byte run past the line", frameWith({15, Raw({0, 100, 1})})},
      {"byte delta past the picture", frameWith({12, Raw({3, 0, 5, 0})})},
      {"word delta skips outside", frameWith({7, Raw({1, 0, 0x00, 0xF0})})},
      {"copy short", frameWith({16, Raw({1, 2, 3})})},
  };
  for (const Damage& d : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the surface opens the file.
    std::ofstream("bad.flc", std::ios::binary) << d.file;
    // Must exist before the surface is built, because the refusal is logged during construction.
    LogCapture log;
    FlicSurface f(kFmt, "bad.flc");
    EXPECT_FALSE(f.IsOpen()) << d.name;
    EXPECT_EQ(f.GetDDSurface(), nullptr) << d.name;
    EXPECT_EQ(f.GetFrameCount(), 0) << d.name;
    EXPECT_EQ(log.Count("FLIC file refused: bad.flc"), 1) << d.name;
    // A refused surface is still driven as a page would drive it. Neither 100 s of due frames nor
    // a direct decode may move it off frame 0.
    FlicBehaviour b(&f, 40, VirtualNow);
    gNow = 0;
    b.SyncClock();
    gNow = 100000;
    b.Step();
    f.DecodeNextFrame();
    EXPECT_EQ(f.GetFrame(), 0) << d.name;
  }
  LogCapture log;
  FlicSurface missing(kFmt, "none.flc");
  EXPECT_FALSE(missing.IsOpen());
  // A file that cannot be found gets its own message, distinct from a refused one.
  EXPECT_EQ(log.Count("FLIC file not found: none.flc"), 1);
}

}  // namespace
