/*
 * Covers the way from a PCX file to a texture record: name normalisation, file search, decoding,
 * palette preparation, choice of class and device format, and the list of loaded records. Pcx and
 * RawPcx build the input files in the test directory, and the tests then inspect the record, its
 * pixels and the text collected in gRenderErrorText. Much of the state is global, so the fixture
 * sets the search path before each test, and a test that restarts the renderer must set it again.
 * The reset test pins down the values that state returns to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/LoadSteps.h"
#include "engine/texture/TexturePcx.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/PcxWriter.h"

namespace {

struct Palette {
  uint8_t bytes[768] = {};
  // Returns the palette itself so that several entries can be set in one chain.
  Palette& Set(int i, uint8_t r, uint8_t g, uint8_t b) {
    bytes[3 * i] = r;
    bytes[3 * i + 1] = g;
    bytes[3 * i + 2] = b;
    return *this;
  }
  // Distinct bright colours everywhere, so that nothing is keyed by chance.
  static Palette Ramp() {
    Palette p;
    // Blue is fixed at 0x40, so no entry equals the key 0xFF00FF, and red plus green is 255, so
    // none is near black.
    for (int i = 0; i < 256; ++i) p.Set(i, uint8_t(i), uint8_t(255 - i), 0x40);
    return p;
  }
};

std::string Pcx(int w, int h, const std::vector<uint8_t>& pixels, const Palette& pal) {
  return EncodePcx8(w, h, pixels.data(), pal.bytes);
}

// A PCX of that size whose pixel data is exactly the given bytes.
std::string RawPcx(int w, int h, const std::string& data, const Palette& pal) {
  // A valid picture is encoded just to obtain a 128-byte header with the right size. The caller's
  // bytes then replace its pixel data, followed by the marker byte 12 and the 768 palette bytes
  // that end a 256-colour PCX.
  std::vector<uint8_t> one(size_t(w) * h, 0);
  std::string file = Pcx(w, h, one, pal);
  return file.substr(0, 128) + data + char(12) + std::string(reinterpret_cast<const char*>(pal.bytes), 768);
}

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    SetTexturePath("textures", kSearchDirThenName);
  }
  void Write(const std::string& name, const std::string& bytes) {
    WriteTestFile("textures/" + name, bytes);
  }
  static int RecordCount() {
    int n = 0;
    for (TextureRecord* t = gTextureList; t; t = t->next) ++n;
    return n;
  }
  // Counts matches in the collected error text, which lets a test tell an error reported once from
  // one reported twice.
  static int Occurrences(const std::string& text) {
    int n = 0;
    for (size_t at = gRenderErrorText.find(text); at != std::string::npos;
         at = gRenderErrorText.find(text, at + 1))
      ++n;
    return n;
  }
  // Declared before render_, so it is constructed first and destroyed after the renderer.
  ScopedTempDir dir_;
  ScopedRenderer render_;
};

TEST_F(TextureTest, NameRules) {
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"water.bmp", "WATER.PCX"},   {"WATER.BMP", "WATER.PCX"}, {"Water.Pcx", "WATER.PCX"},
      {"sky.tga", "SKY.PCX"},       {"a.Jpg", "A.PCX"},         {"b.gif", "B.PCX"},
      {"c.png", "C.PNG"},           {"bmp", "BMP"},
      {"abcdefghijklmnopqrstuvw.bmp", "ABCDEFGHIJKLMNOPQRSTUVW.PCX"},  // 27 characters
      {"abcdefghijklmnopqrstuvwx.bmp", nullptr},                       // 28
  };
  for (const Case& c : cases) {
    // The listed picture extensions become .PCX, while .png is merely upper-cased and "bmp"
    // without a dot counts as a plain name. The limit is 27 characters; a longer name is refused.
    char out[kTextureNameBytes];
    int ok = TextureName(c.in, out);
    EXPECT_EQ(ok, c.out ? 1 : 0) << c.in;
    if (ok && c.out) {
      EXPECT_STREQ(out, c.out) << c.in;
    }
  }
}

TEST_F(TextureTest, OneRecordPerNameWhateverItsSpelling) {
  Write("WATER.PCX", Pcx(32, 32, std::vector<uint8_t>(1024, 3), Palette::Ramp()));
  TextureRecord* a = LoadTexturePcx("water.bmp");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "WATER.PCX");
  std::remove("textures/WATER.PCX");  // the later calls must not read it
  EXPECT_EQ(LoadTexturePcx("WATER.BMP"), a);
  EXPECT_EQ(LoadTexturePcx("Water.Pcx"), a);
  // The three spellings normalise to WATER.PCX, so the list holds one record and the later calls
  // find it there.
  EXPECT_EQ(RecordCount(), 1);
  EXPECT_TRUE(gRenderErrorText.empty()) << gRenderErrorText;
}

TEST_F(TextureTest, BadFilesFailWithTheirErrorText) {
  Palette pal = Palette::Ramp();
  std::string good = Pcx(32, 32, std::vector<uint8_t>(1024, 9), pal);
  std::string fourBits = good;
  // In the PCX header byte 0 is the manufacturer code 0x0A, byte 2 the encoding (1 for run-length)
  // and byte 3 the bits per pixel. Each variant spoils one of them and leaves the rest valid.
  fourBits[3] = 4;
  std::string noRle = good;
  noRle[2] = 0;
  std::string notPcx = good;
  notPcx[0] = 0x0B;
  // 32 x 32 but only 1000 pixels of data before the palette.
  std::string shortData = RawPcx(32, 32, std::string(1000, '\x07'), pal);
  std::string tiny(200, '\0');  // no room for a palette
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    const char* error;
  } cases[] = {
      {"FOUR.PCX", fourBits, "\nLOADERR:FOUR.PCX"},
      {"NORLE.PCX", noRle, "\nLOADERR:NORLE.PCX"},
      {"NOTPCX.PCX", notPcx, "\nLOADERR:NOTPCX.PCX"},
      {"SHORT.PCX", shortData, "\nLOADERR:SHORT.PCX"},
      {"TINY.PCX", tiny, "\nLOADERR:TINY.PCX"},
      {"MISSING.PCX", "", "\nLOADERR:MISSING.PCX"},
      {"ODD.PCX", Pcx(100, 100, std::vector<uint8_t>(10000, 1), pal), "\nFORMATERR:ODD.PCX"},
  };
  for (const Case& c : cases) {
    if (!c.bytes.empty()) Write(c.name, c.bytes);
    // ODD.PCX is a valid file, but no texture class is 100 x 100, so it reports FORMATERR where
    // the unreadable files report LOADERR.
    EXPECT_EQ(LoadTexturePcx(c.name), nullptr) << c.name;
    EXPECT_EQ(Occurrences(c.error), 1) << c.name << ": " << gRenderErrorText;
  }
  // A failed load must not leave a half-built record in the list.
  EXPECT_EQ(RecordCount(), 0);
  // The same missing name again adds nothing.
  EXPECT_EQ(LoadTexturePcx("missing.bmp"), nullptr);
  // "missing.bmp" normalises to the same MISSING.PCX, and its failure was already reported.
  EXPECT_EQ(Occurrences("\nLOADERR:MISSING.PCX"), 1);
}

TEST_F(TextureTest, LongNamesAreRefusedNotCut) {
  Write("ABCDEFGHIJKLMNOPQRSTUVWXYZ0.PCX", Pcx(32, 32, std::vector<uint8_t>(1024, 1), Palette::Ramp()));
  // The file exists under this 31-character name, so the length alone makes the load fail. Cutting
  // the name could make two different files share one record.
  EXPECT_EQ(LoadTexturePcx("ABCDEFGHIJKLMNOPQRSTUVWXYZ0.PCX"), nullptr);
  EXPECT_EQ(CreateTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ0.PCY", 32, 32, 8, 1), nullptr);
  EXPECT_EQ(RecordCount(), 0);
}

TEST_F(TextureTest, PalettePreparation) {
  const uint32_t magenta = 0xFF00FF;
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  // Nearness is the sum of the channel differences. For (10, 20, 30), entry 40 gives 2 + 0 + 1 and
  // entry 41 gives 1 + 1 + 1, a tie at 3; squared differences would give 5 and 3 and pick 41.
  // Lifting adds the same amount to each channel until the largest is 8: (3, 4, 2) gains 4 and
  // black gains 8, while (9, 1, 1) is left alone.
  struct Case {
    const char* what;
    int mode;
    std::vector<Entry> set;
    // Index 0 is the transparent one, so pixels of a key entry move to 0. Pixels that used 0 need
    // another home: the last key entry, which takes over the old colour of entry 0, or else the
    // nearest colour.
    std::vector<std::pair<int, int>> remaps;  // file index -> index
    std::vector<Entry> expect;                // palette after preparation
  } cases[] = {
      {"key entries become transparent, entry 0 shows through the last one",
       1,
       {{0, 0, 0, 0x60}, {7, 0xFF, 0, 0xFF}, {200, 0xFF, 0, 0xFF}},
       {{7, 0}, {200, 0}, {0, 200}, {5, 5}},
       {{200, 0, 0, 0x60}, {0, 0, 0, 0}}},
      {"entry 0 already the key stays transparent",
       1,
       {{0, 0xFF, 0, 0xFF}, {9, 0xFF, 0, 0xFF}},
       {{0, 0}, {9, 0}},
       {{0, 0, 0, 0}}},
      {"without key entries index 0 takes the nearest colour",
       1,
       {{0, 10, 20, 30}, {40, 12, 20, 29}, {41, 11, 19, 29}},
       {{0, 40}},  // both differ by 3: the lower index wins
       {}},
      {"near black is lifted",
       1,
       {{0, 0xFF, 0, 0xFF}, {3, 3, 4, 2}, {4, 0, 0, 0}, {5, 9, 1, 1}},
       {{3, 3}},
       {{3, 7, 8, 6}, {4, 8, 8, 8}, {5, 9, 1, 1}}},
      {"mode 0 remaps index 0 and lifts",
       0,
       {{0, 0x22, 0x22, 0x22}, {17, 0x22, 0x22, 0x23}, {3, 3, 4, 2}},
       {{0, 17}, {17, 17}},
       {{3, 7, 8, 6}, {0, 0, 0, 0}}},
      {"mode 2 keys black and near black",
       2,
       {{0, 0, 0, 0}, {3, 3, 4, 2}, {4, 0, 0, 0}, {5, 5, 0, 0}},
       {{3, 0}, {4, 0}, {5, 5}, {0, 0}},
       {{3, 0, 0, 0}, {5, 5, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Starting from the ramp keeps unlisted entries out of the result: they are neither the key
    // nor near black, and lie far from the dark colours tested.
    Palette p = Palette::Ramp();
    for (const Entry& e : c.set) p.Set(e.index, e.r, e.g, e.b);
    uint8_t remap[256];
    // Changes the palette in place and fills remap with the new index for each file index, so both
    // outputs are checked.
    PrepareTexturePalette(c.mode, magenta, p.bytes, remap);
    for (auto [from, to] : c.remaps) EXPECT_EQ(remap[from], to) << c.what << ": index " << from;
    for (const Entry& e : c.expect) {
      EXPECT_EQ(p.bytes[3 * e.index], e.r) << c.what << ": entry " << e.index;
      EXPECT_EQ(p.bytes[3 * e.index + 1], e.g) << c.what << ": entry " << e.index;
      EXPECT_EQ(p.bytes[3 * e.index + 2], e.b) << c.what << ": entry " << e.index;
    }
  }
}

TEST_F(TextureTest, RunsCarryOverRowsAndStopAtTheLastPixel) {
  Palette pal = Palette::Ramp();
  // Row 0: 31 single pixels of 1, then a run of three 5s (one ends row 0,
  // two start row 1), a skipped 0xC0, and a last run far too long.
  std::string data(31, '\x01');
  // The top two bits mark a run and the low six hold its length: 0xC3 is three pixels, at (31, 0),
  // (0, 1) and (1, 1).
  data += "\xC3\x05";
  // A run length of 0 is dropped without taking a value byte. Were the next byte consumed, 0xC8
  // would vanish and a single 6 would follow instead of eight.
  data += "\xC0";
  // Eight pixels of 6, filling x = 2 to 9 of row 1.
  data += "\xC8\x06";
  // 31 + 3 + 8 = 42 pixels are written so far. These 946 bring the total to 988, which leaves 36
  // of the 1024.
  data += std::string(32 * 30 - 14, '\x02');
  data += "\xFF\x04";  // 63 pixels where only 36 remain
  Write("RUNS.PCX", RawPcx(32, 32, data, pal));
  TextureRecord* t = LoadTexturePcx("RUNS.PCX");
  ASSERT_NE(t, nullptr) << gRenderErrorText;
  ASSERT_TRUE(t->hasPalette);
  auto px = [t](int x, int y) { return t->pixels[size_t(y) * t->pitch + x]; };
  EXPECT_EQ(px(30, 0), 1);
  EXPECT_EQ(px(31, 0), 5);
  EXPECT_EQ(px(0, 1), 5);
  EXPECT_EQ(px(1, 1), 5);
  EXPECT_EQ(px(2, 1), 6);
  EXPECT_EQ(px(9, 1), 6);
  EXPECT_EQ(px(10, 1), 2);
  EXPECT_EQ(px(31, 31), 4);
  // Pixel 988 is 30 * 32 + 28, the first one of the last run.
  EXPECT_EQ(px(28, 30), 4);
  // The 27 surplus pixels of the last run must not enlarge the buffer.
  EXPECT_EQ(t->pixels.size(), size_t(32 * 32));
}

TEST_F(TextureTest, PixelsAndPaletteOnBothTexturePaths) {
  Palette pal = Palette::Ramp();
  pal.Set(0, 0, 0, 0x60).Set(7, 0xFF, 0, 0xFF).Set(200, 0xFF, 0, 0xFF).Set(3, 3, 4, 2);
  // Index 9 is plain background; the first four pixels probe old index 0, two key entries and a
  // near black.
  std::vector<uint8_t> pixels(32 * 32, 9);
  pixels[0] = 0;
  pixels[1] = 7;
  pixels[2] = 200;
  pixels[3] = 3;
  std::string file = Pcx(32, 32, pixels, pal);

  // Palettised: remapped indices and the prepared palette.
  Write("KEYED.PCX", file);
  TextureRecord* t = LoadTexturePcx("KEYED.PCX");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->hasPalette);
  // Entry 200 is the last key entry, so it now carries the old colour of entry 0, and pixels that
  // used 0 follow it there.
  EXPECT_EQ(t->pixels[0], 200);
  EXPECT_EQ(t->pixels[1], 0);
  EXPECT_EQ(t->pixels[2], 0);
  EXPECT_EQ(t->pixels[3], 3);
  EXPECT_EQ(t->palette[200], 0x000060u);
  EXPECT_EQ(t->palette[3], 0x070806u);
  EXPECT_EQ(t->palette[0], 0u);

  // Without a palettised format: 16-bit colours, the key is the value 0 and
  // the lifted near black survives the cut to five bits.
  RenderDeviceOptions o = ScopedRenderer::SmallOptions();
  o.offerPalettised = false;
  ReleaseRenderer();
  ResetTextures();
  ASSERT_EQ(InitRenderer(&render_.surfaces, 64, 48, 32, o), 1);
  // ResetTextures cleared the search directory and mode, so the path has to be set again before
  // the file can be found.
  SetTexturePath("textures", kSearchDirThenName);
  TextureRecord* d = LoadTexturePcx("KEYED.PCX");
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->hasPalette);
  ASSERT_EQ(d->cls->format.format, TextureFormat::Rgb565);
  // Joins the two bytes of a 16-bit pixel, low byte first.
  auto px = [d](int i) { return uint32_t(d->pixels[2 * i] | d->pixels[2 * i + 1] << 8); };
  EXPECT_EQ(px(0), PackRgb(PixelFormat::Rgb565, 0x000060));
  EXPECT_EQ(px(1), 0u);
  EXPECT_EQ(px(2), 0u);
  EXPECT_EQ(px(3), PackRgb(PixelFormat::Rgb565, 0x070806));
  // The value 0 is reserved for the key, so an opaque dark pixel must not pack to it. Lifting
  // green to 8 leaves a bit set even in a five-bit channel (8 >> 3 = 1), where 4 would become 0.
  EXPECT_NE(px(3), 0u);
}

TEST_F(TextureTest, ClassLookup) {
  struct Case {
    // The predefined classes run by size, then by depth: 128 x 128 at 16 bits is 2 * 3 + 1 = 7.
    // They match with key 1, so the same request with key 0 finds nothing here.
    int w, h, bits, key;
    int cls;  // -1: none
  } cases[] = {
      {32, 32, 8, 1, 0},   {32, 32, 16, 1, 1},  {32, 32, 24, 1, 2},  {64, 64, 8, 1, 3},
      {64, 64, 16, 1, 4},  {64, 64, 24, 1, 5},  {128, 128, 8, 1, 6}, {128, 128, 16, 1, 7},
      {128, 128, 24, 1, 8}, {100, 100, 8, 1, -1}, {32, 32, 8, 0, -1}, {32, 64, 8, 1, -1},
      {32, 32, 32, 1, -1},
  };
  for (const Case& c : cases) {
    int wantedBefore = c.cls >= 0 ? gTextureClasses[c.cls].wanted : 0;
    TextureClass* found = FindTextureClass(c.w, c.h, c.bits, c.key);
    if (c.cls < 0) {
      EXPECT_EQ(found, nullptr) << c.w << "x" << c.h << "x" << c.bits;
      continue;
    }
    EXPECT_EQ(found, &gTextureClasses[c.cls]) << c.w << "x" << c.h << "x" << c.bits;
    // A successful lookup also counts one more texture wanted in that class.
    EXPECT_EQ(gTextureClasses[c.cls].wanted, wantedBefore + 1);
  }
  ASSERT_EQ(RequestTextureClass(128, 128, 8, 0, 128), 1);
  TextureClass* land = FindTextureClass(128, 128, 8, 0);
  // A requested class goes right behind the predefined ones, and key 0 now has a match.
  ASSERT_EQ(land, &gTextureClasses[kPredefinedTextureClasses]);
  EXPECT_TRUE(land->hasFormat);
  while (gTextureClassCount < kMaxTextureClasses) RequestTextureClass(32, 32, 8, 0, 1);
  // With the table full, a request is refused with 0.
  EXPECT_EQ(RequestTextureClass(32, 32, 8, 0, 1), 0);
}

TEST_F(TextureTest, FormatSelection) {
  // The colour masks stay 0; the cases differ in flags, depth and alpha mask.
  auto fmt = [](TextureFormat f, uint32_t flags, uint32_t bits, uint32_t a = 0) {
    return TextureFormatDesc{f, flags, bits, 0, 0, 0, a};
  };
  const TextureFormatDesc pal8 = fmt(TextureFormat::Palette8, kTexFmtPalette8, 8);
  const TextureFormatDesc argb = fmt(TextureFormat::Argb4444, kTexFmtRgb | kTexFmtAlphaPixels, 16, 0xF000);
  const TextureFormatDesc r565 = fmt(TextureFormat::Rgb565, kTexFmtRgb, 16);
  const TextureFormatDesc r555 = fmt(TextureFormat::Rgb555, kTexFmtRgb, 16);
  const TextureFormatDesc x888 = fmt(TextureFormat::Xrgb8888, kTexFmtRgb, 32);
  const TextureFormatDesc badPal = fmt(TextureFormat::Rgb565, kTexFmtRgb, 8);  // 8 bits, no palette
  struct Case {
    // An 8-bit class takes a palettised format if offered, otherwise a 16-bit one without alpha.
    // Between Rgb565 and Rgb555 the one offered first wins, and a 16-bit class prefers either to
    // 32 bits.
    uint32_t classBits;
    std::vector<TextureFormatDesc> offered;
    TextureFormat chosen;
  } cases[] = {
      {8, {pal8, argb, r565, r555, x888}, TextureFormat::Palette8},
      {16, {pal8, argb, r565, r555, x888}, TextureFormat::Rgb565},
      {24, {pal8, argb, r565, r555, x888}, TextureFormat::Xrgb8888},
      {8, {argb, r565, r555, x888}, TextureFormat::Rgb565},
      {8, {badPal, argb, r555, r565}, TextureFormat::Rgb555},
      {16, {argb, x888, r555, r565}, TextureFormat::Rgb555},
      {24, {r565, r555}, TextureFormat::Rgb565},  // nothing deep enough: the first stays
  };
  for (const Case& c : cases) {
    TextureClass cls;
    cls.bitsPerPixel = c.classBits;
    // Formats arrive one at a time and cls holds the choice so far, which a better later one can
    // replace: for 16 bits, Xrgb8888 comes before Rgb555 yet gives way to it. The return value 1
    // asks for the next format.
    for (const TextureFormatDesc& f : c.offered) EXPECT_EQ(TextureFormatCallback(&f, &cls), 1);
    ASSERT_TRUE(cls.hasFormat);
    EXPECT_EQ(cls.format.format, c.chosen) << c.classBits << " bits";
  }
}

TEST_F(TextureTest, SearchModes) {
  struct Case {
    const char* dir;
    int mode;
    std::vector<std::string> names;
  } cases[] = {
      {"textures", -1, {"A.PCX"}},
      {"textures", 0, {"textures\\A.PCX", "A.PCX"}},
      {"textures\\", 1, {"A.PCX", "textures\\A.PCX"}},
      {"textures", 2, {"textures\\A.PCX"}},
      {"textures", 7, {"A.PCX"}},  // unknown modes become name only
      {"", 2, {"A.PCX"}},
  };
  for (const Case& c : cases) {
    // SetTexturePath adds the closing backslash when it is missing and does not double one already
    // there. With an empty directory, mode 2 falls back to the bare name.
    SetTexturePath(c.dir, c.mode);
    std::string out[2];
    int n = SearchCandidates(gTextureSearchDir, gTextureSearchMode, "A.PCX", out);
    ASSERT_EQ(n, int(c.names.size())) << c.dir << " " << c.mode;
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.names[i]);
  }
  // Called directly, without SetTexturePath correcting the mode, an unknown mode yields no
  // candidates, so the null output is not written.
  EXPECT_EQ(SearchCandidates("textures\\", 5, "A.PCX", nullptr), 0);
}

TEST_F(TextureTest, ResetPutsEveryListAndSettingBack) {
  Write("a.pcx", Pcx(32, 32, std::vector<uint8_t>(32 * 32, 1), Palette::Ramp()));
  ASSERT_NE(LoadTexturePcx("A.PCX"), nullptr);
  // Leaves an error text behind for the reset to clear.
  LoadTexturePcx("missing.pcx");
  ASSERT_EQ(RequestTextureClass(128, 128, 8, 0, 4), 1);
  SetTextureKeyMode(2, 0x123456);
  // A null texture stands for the untextured batch. Closing one fan and starting another makes its
  // vertex, fan and open-fan counts nonzero, so the zeros checked below mean something.
  ASSERT_NE(AllocBatchVertex(nullptr), nullptr);
  CloseBatchFan(nullptr);
  ASSERT_NE(AllocBatchVertex(nullptr), nullptr);  // a fan being built
  gFlushStamp = 7;
  ASSERT_FALSE(gRenderErrorText.empty());

  ResetTextures();
  EXPECT_EQ(gTextureList, nullptr);
  EXPECT_EQ(gTextureClassCount, kPredefinedTextureClasses);
  // The class added above must be wiped from its entry, not just dropped from the count.
  EXPECT_EQ(gTextureClasses[kPredefinedTextureClasses].width, 0u);
  EXPECT_EQ(gTextureClasses[0].wanted, 16);
  EXPECT_TRUE(gTextureClasses[0].hasFormat) << "formats come from the device still up";
  EXPECT_EQ(gTextureSearchDir, "");
  EXPECT_EQ(gTextureSearchMode, kSearchNameOnly);
  EXPECT_EQ(gTextureKeyMode, 1);
  EXPECT_EQ(gTextureKeyColour, 0xFF00FFu);
  EXPECT_EQ(gFlushStamp, 0);
  EXPECT_EQ(gRenderErrorText, "");
  EXPECT_EQ(gTextureState.untexturedBatch.vertexCount, 0);
  EXPECT_EQ(gTextureState.untexturedBatch.fanCount, 0);
  EXPECT_EQ(gTextureState.untexturedBatch.fanVertices, 0);
}

TEST_F(TextureTest, LoadCountsALoadingStep) {
  int before = gLoadStepCount.load();
  LoadTexture("nothing.bmp");
  // The step is counted even though the file does not exist, so a missing texture does not hold
  // back the count.
  EXPECT_EQ(gLoadStepCount.load(), before + 1);
}

}  // namespace
