/*
 * Encodes short movies, plays them against a clock that the tests move by hand, and checks the
 * resulting pixels, frame numbers, return values and log entries. SetUp installs the clock and the
 * back buffer before a movie is opened. The first RenderIntroMovie call then fixes the start time,
 * and later calls pick the frame from the time gone by since. RenderIntroMovie answers 1 while
 * there is a picture and 0 once the movie is over, stopped, closed or failed to open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/window/Display.h"
#include "frontend/Screens.h"
#include "frontend/media/IntroMovie.h"
#include "platform/AudioOutput.h"
#include "platform/Surface.h"
#include "tests/TestSupport.h"
#include "tools/DemoIntroMovie.h"

namespace {

// Time in milliseconds. It stands still until a test stores a new value.
std::atomic<uint32_t> gNow{0};
uint32_t VirtualClock() { return gNow.load(); }

// Each frame lasts 100 ms and the whole movie 1000 ms.
constexpr int kFrames = 10, kFps = 10;
// Frame k is one colour throughout, far enough from its neighbours that
// the codec's rounding cannot confuse them.
uint32_t FrameColour(int k) {
  // Frame 7 is red 180, green 95, blue 70. Neighbouring frames differ by 20 in red, more than the
  // tolerance of 12 used below.
  return uint32_t(40 + 20 * k) << 16 | uint32_t(200 - 15 * k) << 8 | uint32_t(60 + 10 * (k % 3));
}

// Compares the three low bytes one by one and ignores the top byte.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) return false;
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Movies the test encodes, played on a virtual clock into a back buffer of
// its own at the menu origin.
class IntroMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("movie.log", "intro movie test");
    SetAudioOutputMode(AudioOutputMode::Manual);
    SetIntroMovieClock(VirtualClock);
    SetIntroMovieTarget(&back_);
    gMenuOriginX = gMenuOriginY = 0;
    // Starting away from zero shows that frame times count from the first pass and not from the
    // clock's own zero.
    gNow = 5000;
  }
  void TearDown() override {
    // The movie is closed while its clock and target are still set. The target must then be
    // cleared, because back_ dies with the fixture.
    CloseIntroMovie();
    SetIntroMovieClock(nullptr);
    SetIntroMovieTarget(nullptr);
    SetAudioOutputMode(AudioOutputMode::Auto);
  }
  static void Encode(const std::string& name, bool withSound) {
    std::vector<std::vector<uint32_t>> frames;
    for (int k = 0; k < kFrames; ++k) frames.emplace_back(size_t(64 * 48), FrameColour(k));
    std::vector<int16_t> sound;
    // A sawtooth that repeats every 50 samples and runs from -10000 to 9600, within 16 bits.
    if (withSound)
      for (int n = 0; n < 22050; ++n) sound.push_back(int16_t((n % 50) * 400 - 10000));
    std::string error;
    ASSERT_TRUE(EncodeMovie(name, 64, 48, kFps, frames, sound, 22050, error)) << error;
  }
  uint32_t Shown(int x = 320, int y = 240) const {
    return UnpackRgb(back_.Format(), back_.PixelAt(x, y));
  }
  // Counts occurrences over the whole log so far, so the result grows during a test.
  int Count(const std::string& line) const {
    const std::string log = ReadAll("movie.log");
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  ScopedTempDir dir_;
  DisplaySurface back_{640, 480, PixelFormat::Xrgb8888};
};

TEST_F(IntroMovie, ShowsTheFrameDueAtItsTimeStretchedToTheMenuArea) {
  Encode("intro.avi", false);
  ASSERT_EQ(OpenIntroMovie("intro.avi"), 1);
  // The movie's clock starts at its first pass.
  const uint32_t start = gNow;
  ASSERT_EQ(RenderIntroMovie(), 1);
  // Even frames are checked in their last millisecond and odd ones in their first: 99 still shows
  // frame 0, 100 already shows frame 1.
  for (int k = 0; k < kFrames; ++k) {
    SCOPED_TRACE(k);
    // Due at 100 k ms, until the next one.
    gNow = start + uint32_t(100 * k + (k % 2 ? 0 : 99));
    // Wiped before each pass so that a picture left from the previous one cannot satisfy the
    // check.
    back_.Fill(nullptr, 0);
    ASSERT_EQ(RenderIntroMovie(), 1);
    EXPECT_EQ(IntroMovieFrame(), k);
    // A 64 x 48 movie fills all 640 x 480.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}})
      EXPECT_TRUE(Near(Shown(x, y), FrameColour(k), 12)) << std::hex << Shown(x, y);
  }
  // The last frame's time is over: the menu follows, logged once.
  gNow = start + 1000;
  EXPECT_EQ(RenderIntroMovie(), 0);
  EXPECT_EQ(RenderIntroMovie(), 0);
  EXPECT_EQ(Count("could"), 1);
}

TEST_F(IntroMovie, FramesDueTogetherAreSkippedToTheNewest) {
  Encode("intro.avi", false);
  ASSERT_EQ(OpenIntroMovie("intro.avi"), 1);
  const uint32_t start = gNow;
  ASSERT_EQ(RenderIntroMovie(), 1);
  EXPECT_EQ(IntroMovieFrame(), 0);
  // 720 ms falls in the slot from 700 to 799, so frame 7 is shown and frames 1 to 6 are passed
  // over.
  gNow = start + 720;  // a slow pass
  ASSERT_EQ(RenderIntroMovie(), 1);
  EXPECT_EQ(IntroMovieFrame(), 7);
  EXPECT_TRUE(Near(Shown(), FrameColour(7), 12));
}

TEST_F(IntroMovie, StopEndsPictureAndSoundAndCloseIsSafeTwice) {
  Encode("intro.avi", true);
  ASSERT_EQ(OpenIntroMovie("intro.avi"), 1);
  ASSERT_EQ(RenderIntroMovie(), 1);
  EXPECT_TRUE(IntroMovieSoundPlaying());
  StopIntroMovie();
  EXPECT_FALSE(IntroMovieSoundPlaying());
  EXPECT_EQ(RenderIntroMovie(), 0);
  CloseIntroMovie();
  CloseIntroMovie();
  EXPECT_EQ(RenderIntroMovie(), 0);
  // Stopping after closing must simply return.
  StopIntroMovie();
}

TEST_F(IntroMovie, AMissingCutOrForeignFileAnswersZeroAndLogs) {
  Encode("good.avi", false);
  const std::string good = ReadAll("good.avi");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"missing.avi", ""},
      {"cut.avi", good.substr(0, 600)},
      {"foreign.avi", std::string("BM") + std::string(4000, '\x11')},
      {"empty.avi", std::string()},
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "missing.avi" is not written at all, which sets it apart from "empty.avi", a file that
    // exists with no bytes.
    if (std::string(c.name) != "missing.avi")
      std::ofstream(c.name, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
    EXPECT_EQ(OpenIntroMovie(c.name), 0);
    EXPECT_EQ(RenderIntroMovie(), 0);
    // The log keeps earlier entries, so the expected count rises by one per case. It also shows
    // that the failed render adds no second error.
    EXPECT_EQ(Count("Error in Intro loading."), ++expected);
  }
  CloseIntroMovie();
}

}  // namespace
