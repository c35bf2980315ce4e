/*
 * Checks messages and GDI text by looking for their colours in the pixels of a surface. Drawing
 * goes through the global gBackBuffer, which the fixture points at a surface of its own, so a test
 * can take the target away by setting it to null. The last test runs the whole chain instead: ini
 * values, window, display mode, drawing, screenshot file and presented image.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "engine/window/MessageDraw.h"
#include "platform/Bmp.h"
#include "platform/Profile.h"
#include "tests/TestSupport.h"

namespace {

// Rows of the surface that hold the colour at x >= minX.
std::set<int> RowsWith(const DisplaySurface& s, uint32_t rgb, int minX = 0) {
  std::set<int> rows;
  // Packed in the surface's own format first, because PixelAt gives packed values and not 24-bit
  // colours.
  uint32_t v = PackRgb(s.Format(), rgb);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = minX; x < s.Width(); ++x)
      if (s.PixelAt(x, y) == v) rows.insert(y);
  return rows;
}

class MessageDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateMessageFonts();
    ResetMessages();
    // On mid-grey both the white text and its black shadow can be told from the background.
    back_.Fill(nullptr, PackRgb(PixelFormat::Rgb565, 0x808080));
    gBackBuffer = &back_;
  }
  void TearDown() override {
    // The surface belongs to the fixture, so the global pointer must not outlive it.
    gBackBuffer = nullptr;
    ResetMessages();
  }
  DisplaySurface back_{640, 480, PixelFormat::Rgb565};
};

TEST_F(MessageDrawTest, GdiTextInItsColour) {
  DrawGdiText(10, 10, "Red", 0xFF0000);
  std::set<int> red = RowsWith(back_, 0xFF0000);
  ASSERT_FALSE(red.empty());
  EXPECT_GE(*red.begin(), 10);
  // Text drawn at y = 10 in a 20-pixel font may touch rows 10 to 29.
  EXPECT_LT(*red.rbegin(), 30) << "a 20-pixel font";
  gBackBuffer = nullptr;
  DrawGdiText(10, 100, "none", 0xFF0000);  // no back buffer: nothing, no crash
}

TEST_F(MessageDrawTest, MessagesLineUpAndExpireTogether) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(AddMessage("-----"), 1);
  for (int frame = 1; frame <= kMessageLifetime; ++frame) {
    back_.Fill(nullptr, PackRgb(PixelFormat::Rgb565, 0x808080));
    DrawMessages();
    // The text starts at x = 424; the shadow is looked for one column further right.
    std::set<int> white = RowsWith(back_, 0xFFFFFF, 424);
    std::set<int> black = RowsWith(back_, 0x000000, 425);
    ASSERT_FALSE(white.empty()) << "frame " << frame;
    // A hyphen is a short bar: three bars 12 rows apart from y = 299 on,
    // each with its shadow one row lower.
    int first = *white.begin();
    EXPECT_GE(first, 299);
    EXPECT_LT(first, 299 + 14);
    std::set<int> want;
    // The expected rows come from the first bar alone, since fonts differ in where a hyphen sits.
    // If it covers rows 306 and 307, the set is 306, 307, 318, 319, 330 and 331. The limit of 6
    // rows keeps the second bar, 12 rows lower, out of the pattern.
    for (int line = 0; line < 3; ++line)
      for (int r : white)
        if (r < first + 6) want.insert(r + 12 * line);
    EXPECT_EQ(white, want) << "frame " << frame;
    EXPECT_TRUE(black.count(first + 1)) << "shadow";
    EXPECT_EQ(RowsWith(back_, 0xFFFFFF, 0).size(), white.size()) << "nothing left of x 424";
  }
  // All three were added together and are gone after the same frame.
  back_.Fill(nullptr, 0);
  DrawMessages();
  EXPECT_TRUE(RowsWith(back_, 0xFFFFFF).empty());
  EXPECT_EQ(AddMessage("next"), 1);
}

// Both loops draw for twice a message's lifetime, first with no back buffer and then with a lost
// one. If either kind of frame counted, the message would have expired before the last draw.
TEST_F(MessageDrawTest, NoBackBufferNoAgeing) {
  ASSERT_EQ(AddMessage("kept"), 1);
  gBackBuffer = nullptr;
  for (int i = 0; i < 2 * kMessageLifetime; ++i) DrawMessages();
  back_.MarkLost();
  gBackBuffer = &back_;
  for (int i = 0; i < 2 * kMessageLifetime; ++i) DrawMessages();
  back_.Restore();
  DrawMessages();
  EXPECT_FALSE(RowsWith(back_, 0xFFFFFF, 424).empty());
}

// The display at the ini's mode, cleared black, the on-screen messages and
// GDI text drawn, and the screenshot shows them. Runs headless under ctest;
// with a display (xvfb-run) the same runs on a real X server.
TEST(DisplayScreenshotTest, MessagesAndTextShowInTheScreenshot) {
  ScopedTempDir dir;
  WriteTestFile(dir.Path() + "/dat/kvl2.ini", "[Setup]\r\nWidth=800\r\nHeight=600\r\nBpp=16\r\n");
  // The ini has no Device, so that takes its default 0. Its 800 x 600 differs from the defaults of
  // 640 x 480, so the size check on the screenshot also proves that the file was read.
  int device = GetPrivateProfileInt("Setup", "Device", 0, "dat\\kvl2.ini");
  int width = GetPrivateProfileInt("Setup", "Width", 640, "dat\\kvl2.ini");
  int height = GetPrivateProfileInt("Setup", "Height", 480, "dat\\kvl2.ini");
  int bpp = GetPrivateProfileInt("Setup", "Bpp", 16, "dat\\kvl2.ini");

  AppWindow app;
  app.Create();
  ASSERT_NE(app.GetHandle(), nullptr);
  Display display(app.GetHandle());
  display.SelectDriver(device);
  display.SetCooperativeLevel(kCoopExclusive | kCoopFullScreen | kCoopAllowReboot);
  ASSERT_EQ(display.SetMode(width, height, bpp), 0);
  gDisplay = &display;
  KeepDisplayObjects();
  display.ClearPrimary();
  display.ClearBackBuffer();
  display.ClearWorkSurface();

  CreateMessageFonts();
  ResetMessages();
  ASSERT_EQ(AddMessage("Rescue helicopter ready"), 1);
  ASSERT_EQ(AddMessage("Wind 12 kn from 270\xB0"), 1);
  DrawMessages();
  DrawGdiText(40, 40, "GDI text in red", 0xFF0000);
  // Written from the back buffer before Flip presents it.
  ASSERT_EQ(WriteSurfaceBmp("Kvl2Dump_000.BMP", *gBackBuffer), 1);
  display.Flip();

  // Read the screenshot back.
  std::string bmp = ReadTestFile(dir.Path() + "/Kvl2Dump_000.BMP");
  // A 54-byte header, then 24-bit pixels. A row takes 2400 bytes, already a multiple of 4, so it
  // has no padding.
  ASSERT_EQ(bmp.size(), 54u + 800u * 3 * 600);
  auto at = [&](int x, int y) {
    // BMP rows run from the bottom up: y = 599 starts at byte 54 and y = 0 at 54 + 599 * 2400 =
    // 1437654. Each pixel is stored blue, green, red.
    size_t p = 54 + static_cast<size_t>(599 - y) * 800 * 3 + static_cast<size_t>(x) * 3;
    return uint32_t(uint8_t(bmp[p + 2])) << 16 | uint32_t(uint8_t(bmp[p + 1])) << 8 |
           uint8_t(bmp[p]);
  };
  int white = 0, red = 0, other = 0, whiteOutside = 0, redOutside = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint32_t c = at(x, y);
      // Two messages 12 rows apart, the second given 16 rows, so y runs from 299 to 326.
      bool inMessages = x >= 424 && y >= 299 && y < 299 + 12 + 16;
      bool inText = x >= 40 && x < 300 && y >= 40 && y < 60;
      if (c == 0xFFFFFF) {
        ++white;
        whiteOutside += !inMessages;
      } else if (c == 0xFF0000) {
        ++red;
        redOutside += !inText;
      } else if (c != 0) {
        ++other;
      }
    }
  EXPECT_GT(white, 100);
  EXPECT_EQ(whiteOutside, 0);
  EXPECT_GT(red, 50);
  EXPECT_EQ(redOutside, 0);
  EXPECT_EQ(other, 0) << "black background, black shadows";
  if (HasFailure()) {
    std::filesystem::copy_file(dir.Path() + "/Kvl2Dump_000.BMP",
                               std::filesystem::temp_directory_path() / "DisplayScreenshot.BMP",
                               std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "screenshot kept in " << std::filesystem::temp_directory_path();
  }

  // What was flipped is what the window shows: the red text is on screen.
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_EQ(CapturePresentedImage(shown, &w, &h), 1);
  int shownRed = 0;
  // A loose match, as the screen may round colours: 0xF80000 counts as red, while white fails on
  // its green and blue. The masks also ignore the top byte.
  for (uint32_t c : shown) shownRed += (c & 0xFF0000) >= 0xC00000 && (c & 0xFFFF) < 0x4040;
  EXPECT_GT(shownRed, 20);

  // Comes before gDisplay is cleared and while the local display still exists.
  ReleaseDisplayObjects();
  gDisplay = nullptr;
  ResetMessages();
}

}  // namespace
