/*
 * Injects SDL keyboard, mouse and window events, then checks the Win32-style messages, key table,
 * cursor position and presented picture that result. Two records are compared: gSeen holds what
 * the window procedure was called with, while Queued drains the messages still waiting for the
 * window. The fixture creates a visible window before a test and destroys it afterwards. Some work
 * happens on a platform thread, so tests pump or synchronise before reading its effects. Tests
 * that set a presentation mode clear it again at their end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "tests/WindowTestSupport.h"

namespace {

// The defaulted comparison lets EXPECT_EQ compare whole message lists, so a missing, extra or
// reordered message fails.
struct Seen {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const Seen&) const = default;
};
// Global because a window procedure has no fixture pointer to write through. SetUp empties it, or
// messages from an earlier test would be counted.
std::vector<Seen> gSeen;

intptr_t RecordingProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  // Recorded before the default handling, so messages which that handling sends in turn are listed
  // after the one that caused them, as WM_DESTROY is after WM_CLOSE.
  gSeen.push_back({message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

// GoogleTest prints mismatching messages through this. Switching back to decimal matters because
// std::hex stays set on the stream.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{0x" << std::hex << s.message << ", 0x" << s.wParam << ", 0x" << s.lParam
            << std::dec << "}";
}

class PlatformWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    WindowClassDesc cls;
    cls.name = "test";
    cls.proc = RecordingProc;
    // As in Win32, a class has to ask for double clicks; the double-click case expects
    // WM_LBUTTONDBLCLK rather than a second WM_LBUTTONDOWN.
    cls.doubleClicks = true;
    window_ = CreatePlatformWindow(cls, "test", kStylePopup | kStyleVisible, 0, 0,
                                   kScreenExtent, kScreenExtent);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use window_
    // without checking it.
    ASSERT_NE(window_, nullptr);
    // Copied before the update below, so created_ holds just what creation sent and no paint that
    // the update delivers.
    created_ = gSeen;
    UpdatePlatformWindow(window_);
  }
  // Also runs after the test that has already closed the window, and so relies on a second destroy
  // doing nothing.
  void TearDown() override { DestroyPlatformWindow(window_); }

  // Takes the waiting messages off the queue, so a call also serves to discard leftovers before
  // the step under test.
  std::vector<Seen> Queued() {
    std::vector<Seen> out;
    for (const WindowMessage& m : PumpMessages(false)) {
      EXPECT_EQ(m.window, window_);
      out.push_back({m.message, m.wParam, m.lParam});
    }
    return out;
  }

  WindowHandle window_ = nullptr;
  std::vector<Seen> created_;
};

constexpr intptr_t kPrev = kKeyPreviousStateBit;
// A key-up carries both bits: the key was down before, and it is now changing to up.
constexpr intptr_t kUp = kKeyPreviousStateBit | kKeyTransitionBit;
// The low word is the repeat count 1 and the scan code starts at bit 16, so Scan(0x1E) is
// 0x1E0001.
constexpr intptr_t Scan(int s) { return 1 | (intptr_t(s) << 16); }

TEST_F(PlatformWindowTest, ShowingAtCreationActivatesTheWindow) {
  // The order counts: the application is activated first, then the window, and the focus arrives
  // last.
  std::vector<Seen> want = {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0},
                            {WM_SETFOCUS, 0, 0}};
  EXPECT_EQ(created_, want);
  // A later focus request sends nothing new: the window has the focus.
  gSeen.clear();
  SetPlatformFocus(window_);
  EXPECT_TRUE(gSeen.empty());
}

// The cases share one window and run in order, each starting from the state the last one left. The
// right button is never released, so the later move carries MK_RBUTTON and the middle press
// carries both button flags. The second restore expects nothing because the first has already
// ended the minimise.
TEST_F(PlatformWindowTest, EventsBecomeWindowMessages) {
  int sw = 0, sh = 0;
  // The restored case needs these: the window covers the screen, so its WM_SIZE carries the
  // screen's width and height.
  GetScreenSize(&sw, &sh);
  PumpMessages(true);  // what showing the window queued
  struct Case {
    const char* what;
    std::function<void()> inject;
    // An empty list means that the event must queue nothing. In the text case the UTF-8 bytes C3
    // A9 become 0xE9 and E2 82 AC become 0x80, with lParam 1 because text has a repeat count but
    // no scan code.
    std::vector<Seen> want;
  } cases[] = {
      {"key down", [] { InjectKey(SDL_SCANCODE_A, true); }, {{WM_KEYDOWN, 0x41, Scan(0x1E)}}},
      {"auto-repeat",
       [] { InjectKey(SDL_SCANCODE_A, true, true); },
       {{WM_KEYDOWN, 0x41, Scan(0x1E) | kPrev}}},
      {"key up", [] { InjectKey(SDL_SCANCODE_A, false); }, {{WM_KEYUP, 0x41, Scan(0x1E) | kUp}}},
      {"extended key with its character",
       [] { InjectKey(SDL_SCANCODE_KP_ENTER, true); },
       {{WM_KEYDOWN, VK_RETURN, Scan(0x1C) | kKeyExtendedBit},
        {WM_CHAR, 13, Scan(0x1C) | kKeyExtendedBit}}},
      {"escape", [] { InjectKey(SDL_SCANCODE_ESCAPE, true); },
       {{WM_KEYDOWN, VK_ESCAPE, Scan(0x01)}, {WM_CHAR, 27, Scan(0x01)}}},
      {"backspace", [] { InjectKey(SDL_SCANCODE_BACKSPACE, true); },
       {{WM_KEYDOWN, VK_BACK, Scan(0x0E)}, {WM_CHAR, 8, Scan(0x0E)}}},
      {"tab", [] { InjectKey(SDL_SCANCODE_TAB, true); },
       {{WM_KEYDOWN, VK_TAB, Scan(0x0F)}, {WM_CHAR, 9, Scan(0x0F)}}},
      {"keypad multiply", [] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, true); },
       {{WM_KEYDOWN, VK_MULTIPLY, Scan(0x37)}}},
      {"alt held makes system keys",
       [] { InjectKey(SDL_SCANCODE_F4, true, false, KMOD_LALT); },
       {{WM_SYSKEYDOWN, 0x73, Scan(0x3E) | kKeyContextBit}}},
      {"F10 is a system key", [] { InjectKey(SDL_SCANCODE_F10, true); },
       {{WM_SYSKEYDOWN, 0x79, Scan(0x44)}}},
      {"text in code page 1252", [] { InjectText("a\xC3\xA9\xE2\x82\xAC"); },
       {{WM_CHAR, 'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0x80, 1}}},
      {"characters the code page lacks are dropped", [] { InjectText("\xE2\x9C\x93x"); },
       {{WM_CHAR, 'x', 1}}},
      {"click", [] { InjectButton(SDL_BUTTON_LEFT, true, 10, 20); },
       {{WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(10, 20)}}},
      {"double click", [] { InjectButton(SDL_BUTTON_LEFT, true, 10, 20, 2); },
       {{WM_LBUTTONDBLCLK, MK_LBUTTON, MakePointParam(10, 20)}}},
      {"release", [] { InjectButton(SDL_BUTTON_LEFT, false, 11, 21); },
       {{WM_LBUTTONUP, 0, MakePointParam(11, 21)}}},
      {"right button", [] { InjectButton(SDL_BUTTON_RIGHT, true, 5, 6); },
       {{WM_RBUTTONDOWN, MK_RBUTTON, MakePointParam(5, 6)}}},
      {"move with a button held", [] { InjectMotion(30, 40); },
       {{WM_MOUSEMOVE, MK_RBUTTON, MakePointParam(30, 40)}}},
      {"middle button", [] { InjectButton(SDL_BUTTON_MIDDLE, true, 1, 2); },
       {{WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MakePointParam(1, 2)}}},
      {"focus lost",
       [] { InjectWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
       {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0}, {WM_KILLFOCUS, 0, 0}}},
      {"focus gained",
       [] { InjectWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
       {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}}},
      {"minimised",
       [] { InjectWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
       {{WM_SYSCOMMAND, SC_MINIMIZE, 0}, {WM_SIZE, SIZE_MINIMIZED, 0}}},
      {"restored",
       [] { InjectWindowEvent(SDL_WINDOWEVENT_RESTORED); },
       {{WM_SYSCOMMAND, SC_RESTORE, 0}, {WM_SIZE, SIZE_RESTORED, MakePointParam(sw, sh)},
        {WM_PAINT, 0, 0}}},
      {"a restore that was no minimise says nothing",
       [] { InjectWindowEvent(SDL_WINDOWEVENT_RESTORED); },
       {}},
      {"window close", [] { InjectWindowEvent(SDL_WINDOWEVENT_CLOSE); }, {{WM_CLOSE, 0, 0}}},
      {"quit (and SIGINT, SIGTERM)", [] { InjectQuit(); }, {{WM_CLOSE, 0, 0}}},
  };
  for (const Case& c : cases) {
    c.inject();
    EXPECT_EQ(Queued(), c.want) << c.what;
  }
}

TEST_F(PlatformWindowTest, KeysUpdateTheKeyboardState) {
  // Other tests inject key presses without releases, so the table is emptied before looking at
  // single keys.
  ClearKeyState();
  uint8_t keys[256];
  InjectKey(SDL_SCANCODE_RCTRL, true);
  InjectKey(SDL_SCANCODE_Z, true);
  // Lets the platform thread handle the injected keys first; without it the read below could come
  // too early.
  SyncPlatformThread();
  ReadKeyState(keys);
  EXPECT_EQ(keys[0x9D], 0x80);  // right control: extended 0x1D
  EXPECT_EQ(keys[0x2C], 0x80);
  // Releasing Z must clear its own entry and leave right control down.
  InjectKey(SDL_SCANCODE_Z, false);
  SyncPlatformThread();
  ReadKeyState(keys);
  EXPECT_EQ(keys[0x2C], 0);
  EXPECT_EQ(keys[0x9D], 0x80);
  ClearKeyState();
}

TEST_F(PlatformWindowTest, CloseDestroysTheWindowOnce) {
  gSeen.clear();
  // The default handling turns SC_CLOSE into WM_CLOSE, whose own default handling destroys the
  // window. WM_SYSCOMMAND is not in the list because this call bypasses the window procedure.
  EXPECT_EQ(DefWindowProc(window_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  std::vector<Seen> want = {{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}};
  EXPECT_EQ(gSeen, want);
  EXPECT_FALSE(IsPlatformWindow(window_));
  DestroyPlatformWindow(window_);  // gone already: nothing happens
  EXPECT_EQ(gSeen.size(), 2u);
  // A message sent to a destroyed window returns 0 and reaches no procedure.
  EXPECT_EQ(SendMessage(window_, WM_PAINT, 0, 0), 0);
}

TEST_F(PlatformWindowTest, RepaintRequestsAreCoalesced) {
  // Showing the window may have left a paint in the queue, which would spoil the count of one
  // below.
  PumpMessages(true);
  InvalidatePlatformWindow(window_);
  InvalidatePlatformWindow(window_);
  std::vector<WindowMessage> got = PumpMessages(false);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_PAINT);
  // An update serves the pending paint; the queued one is then dropped.
  gSeen.clear();
  UpdatePlatformWindow(window_);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(DispatchMessage(got[0]), 0);
  EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(PlatformWindowTest, MousePositionsAreModePixels) {
  ASSERT_EQ(SetPresentationMode(640, 480, PixelFormat::Rgb565), 1);
  int sw = 0, sh = 0;
  GetScreenSize(&sw, &sh);
  PresentRect r = AspectFitRect(640, 480, sw, sh);
  // Discards what the mode change queued, so that the motion is the single message found next.
  Queued();
  InjectMotion(r.x + r.w / 2, r.y + r.h / 2);
  std::vector<Seen> got = Queued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Seen{WM_MOUSEMOVE, 0, MakePointParam(320, 240)}));
  int x, y;
  GetCursorPos(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);

  // Setting the cursor takes effect at once; the warp's own motion is not a
  // movement, and later ones count from the new place.
  SetCursorPos(160, 100);
  GetCursorPos(&x, &y);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 100);
  SyncPlatformThread();
  EXPECT_TRUE(Queued().empty());
  GetCursorPos(&x, &y);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 100);
  // Turns mode pixel (170, 100) into a screen position. With a 1024 x 768 screen that is 170 x
  // 1024 / 640 = 272 and 100 x 768 / 480 = 160.
  InjectMotion(r.x + 170 * r.w / 640, r.y + 100 * r.h / 480);
  Queued();
  GetCursorPos(&x, &y);
  EXPECT_EQ(x, 170);
  EXPECT_EQ(y, 100);
  ClearPresentationMode();
}

// Plain arithmetic, so no window is needed. For 640 x 480 in 1920 x 1080 the height limits the
// scale to 2.25, giving width 1440 and bars of (1920 - 1440) / 2 = 240. An output of zero width
// gives an empty rectangle.
TEST(PlatformPresentTest, AspectIsKept) {
  struct Case {
    int fw, fh, ow, oh;
    PresentRect want;
  } cases[] = {
      {640, 480, 1024, 768, {0, 0, 1024, 768}},     {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
      {800, 300, 1024, 768, {0, 192, 1024, 384}},   {640, 480, 640, 480, {0, 0, 640, 480}},
      {1024, 768, 640, 480, {0, 0, 640, 480}},      {640, 480, 0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PresentRect r = AspectFitRect(c.fw, c.fh, c.ow, c.oh);
    EXPECT_EQ(r.x, c.want.x) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

TEST_F(PlatformWindowTest, ShowsTheNewestFrameScaledWithBars) {
  ASSERT_EQ(SetPresentationMode(800, 300, PixelFormat::Xrgb8888), 1);
  // Red all over, then the left half is made blue, so a swapped channel or mirrored picture shows.
  std::vector<uint32_t> frame(800 * 300, 0xFF0000);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) frame[y * 800 + x] = 0x0000FF;
  PresentFrame(frame.data(), 800 * 4, 800, 300, PixelFormat::Xrgb8888);
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_EQ(CapturePresentedImage(shown, &w, &h), 1);
  PresentRect r = AspectFitRect(800, 300, w, h);
  ASSERT_GT(r.y, 1) << "a wide frame leaves bars";
  // Captures shown and w by reference, so it also reads the second capture made further down.
  auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(w / 2, r.y / 2), 0u) << "bar above";
  EXPECT_EQ(at(w / 2, r.y + r.h + (h - r.y - r.h) / 2), 0u) << "bar below";
  // One eighth in from either side is far from the colour edge in the middle, where scaling may
  // mix blue and red.
  EXPECT_EQ(at(r.x + r.w / 8, h / 2), 0x0000FFu);
  EXPECT_EQ(at(r.x + r.w * 7 / 8, h / 2), 0xFF0000u);

  // A newer frame replaces it.
  std::fill(frame.begin(), frame.end(), 0x00FF00);
  PresentFrame(frame.data(), 800 * 4, 800, 300, PixelFormat::Xrgb8888);
  ASSERT_EQ(CapturePresentedImage(shown, &w, &h), 1);
  EXPECT_EQ(at(r.x + r.w / 8, h / 2), 0x00FF00u);
  ClearPresentationMode();
}

// A page that does not change is not shown again; a change, or a new mode
// (which drops what was shown), is.
TEST_F(PlatformWindowTest, AFrameLikeTheLastIsNotShownAgain) {
  ASSERT_EQ(SetPresentationMode(64, 48, PixelFormat::Rgb565), 1);
  std::vector<uint16_t> frame(64 * 48, 0xF800);
  // Returns whether the frame was accepted. An accepted frame is shown by the platform thread, so
  // this waits until the shown count rises, giving up after 50 rounds.
  auto present = [&] {
    // Read before presenting; afterwards the frame might already be counted and the wait would
    // miss it.
    const uint64_t before = ShownFrameCount();
    if (!PresentFrame(frame.data(), 64 * 2, 64, 48, PixelFormat::Rgb565)) return false;
    for (int i = 0; i < 50 && ShownFrameCount() == before; ++i) SyncPlatformThread(1000);
    EXPECT_GT(ShownFrameCount(), before);
    return true;
  };
  EXPECT_TRUE(present());
  EXPECT_FALSE(present());
  frame[47 * 64 + 63] = 0x001F;  // the last pixel only
  EXPECT_TRUE(present());
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_EQ(CapturePresentedImage(shown, &w, &h), 1);
  PresentRect r = AspectFitRect(64, 48, w, h);
  // The last pixel of the rectangle shows the changed corner pixel, while the centre below is
  // still red.
  EXPECT_EQ(shown[size_t(r.y + r.h - 1) * size_t(w) + size_t(r.x + r.w - 1)], 0x0000FFu);
  EXPECT_EQ(shown[size_t(r.y + r.h / 2) * size_t(w) + size_t(r.x + r.w / 2)], 0xFF0000u);
  EXPECT_FALSE(present());
  ClearPresentationMode();
  ASSERT_EQ(SetPresentationMode(64, 48, PixelFormat::Rgb565), 1);
  EXPECT_TRUE(present());
  ClearPresentationMode();
}

}  // namespace
