/*
 * Checks how the window procedure turns messages into focus bits, an edited text line, screenshot
 * requests and an orderly shutdown. Some tests call the procedure directly with a null window
 * handle; others create the window, inject SDL events and pump messages, so the translation by the
 * platform layer is covered too. The fixture replaces the global message hook with one that
 * records each message and then passes it on to the default processing. Most of the state under
 * test is global, so the fixture resets it around each test, and tests that point globals at local
 * objects clear them again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "engine/window/FocusState.h"
#include "platform/Surface.h"
#include "tests/WindowTestSupport.h"

namespace {

struct Hooked {
  uint32_t message;
  uintptr_t wParam;
};
std::vector<Hooked> gHooked;

// Recording alone would cut the chain: the default processing has to run as well, since it turns
// WM_CLOSE into the destroy that the shutdown test waits for.
intptr_t RecordingHook(WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  gHooked.push_back({message, wParam});
  return DefaultMessageHook(w, message, wParam, lParam);
}

int gStops = 0;
void CountStop() { ++gStops; }

class AppWindowTest : public ::testing::Test {
 protected:
  // Focus bits, screenshot request and text line outlive a test because they are global. They are
  // reset here so that the order of the tests does not matter.
  void SetUp() override {
    gFocusState.store(0);
    gScreenshotRequest.store(0);
    gMessageHook = RecordingHook;
    gHooked.clear();
    SetInputText("");
    SetInputDone(false);
  }
  // The hook and the stop callback point at functions that write to this file's counters, so both
  // are taken out before other tests use the window.
  void TearDown() override {
    gMessageHook = DefaultMessageHook;
    gRenderThreadStarted.store(0);
    gStopRenderThread = nullptr;
    gScreenshotRequest.store(0);
  }
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return AppWindowProc(nullptr, message, wParam, lParam);
  }

  AppWindow app_;  // the window object exists; its window is made where needed
};

TEST_F(AppWindowTest, FocusStateFollowsTheMessages) {
  // In the state, bit 0 is the keyboard focus and bit 1 the active application, so 3 means both.
  // Each step starts from the state left by the one before: losing the focus takes 3 to 2,
  // minimising clears both bits, and restoring sets only bit 1.
  struct Step {
    uint32_t message;
    uintptr_t wParam;
    int state;
  } steps[] = {
      {WM_SETFOCUS, 0, 1},
      {WM_ACTIVATEAPP, 1, 3},
      {WM_KILLFOCUS, 0, 2},           // Alt-Tab away
      {WM_ACTIVATEAPP, 0, 2},         // deactivation still sets bit 1
      {WM_SYSCOMMAND, SC_MINIMIZE, 0},
      {WM_ACTIVATEAPP, 0, 2},
      {WM_SYSCOMMAND, SC_MINIMIZE | 2, 0},  // the low four bits do not count
      {WM_SYSCOMMAND, SC_RESTORE, 2},
      {WM_SETFOCUS, 0, 3},
      {WM_SYSCOMMAND, SC_KEYMENU, 3},
  };
  for (const Step& s : steps) {
    // The size is taken before each send, so a message handed to the hook twice fails just as one
    // that is not handed on.
    size_t before = gHooked.size();
    Send(s.message, s.wParam);
    EXPECT_EQ(gFocusState.load(), s.state) << std::hex << s.message << " " << s.wParam;
    ASSERT_EQ(gHooked.size(), before + 1) << "handed on to the hook";
    EXPECT_EQ(gHooked.back().message, s.message);
  }
}

TEST_F(AppWindowTest, PaintRestoresLostSurfacesAndAnswersItself) {
  DisplaySurface primary(4, 4, PixelFormat::Rgb565), back(4, 4, PixelFormat::Rgb565);
  gPrimarySurface = &primary;
  gBackBuffer = &back;
  primary.MarkLost();
  back.MarkLost();
  EXPECT_EQ(Send(WM_PAINT), 1);
  EXPECT_TRUE(gHooked.empty());
  EXPECT_FALSE(primary.IsLost());
  EXPECT_FALSE(back.IsLost());
  // The surfaces are locals, so the globals must be cleared before they go out of scope. The paint
  // that follows also shows that the answer is 1 with no surfaces at all.
  gPrimarySurface = nullptr;
  gBackBuffer = nullptr;
  EXPECT_EQ(Send(WM_PAINT), 1);
}

TEST_F(AppWindowTest, TextInputLine) {
  // One step of an editing script: a character message, a key press, a replacement of the whole
  // line, or a change of the done flag. Only the field that belongs to the kind is read.
  struct Act {
    enum Kind { Char, Key, Text, Done } kind;
    uintptr_t value = 0;
    std::string text;
  };
  auto chars = [](const std::string& s) {
    std::vector<Act> v;
    // The loop variable is unsigned so that a byte such as 0xE9 becomes 0xE9 in value. A signed
    // char would be extended to a huge number and no longer name a character.
    for (unsigned char c : s) v.push_back({Act::Char, c});
    return v;
  };
  auto join = [](std::vector<std::vector<Act>> parts) {
    std::vector<Act> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const Act back{Act::Key, VK_BACK}, enter{Act::Key, VK_RETURN};
  // The line holds at most 255 characters. In the last case 255 letters lose one, the first z
  // takes the free place and the second is refused. After Enter neither letters nor backspace
  // change the line until the done flag is cleared.
  struct Case {
    const char* what;
    std::vector<Act> acts;
    std::string line;
    bool done;
  } cases[] = {
      {"typing", chars("Pilot"), "Pilot", false},
      {"backspace on an empty line", {back, back}, "", false},
      {"backspace removes the last", join({chars("ab"), {back}}), "a", false},
      {"enter ends the editing", join({chars("ab"), {enter}, chars("c"), {back}}), "ab", true},
      {"done cleared, typing goes on",
       join({chars("ab"), {enter, {Act::Done, 0}}, chars("c")}), "abc", false},
      {"control characters are not stored", join({chars("\t\x1B\x01\x1F\x7F\b"), chars("x")}),
       "x", false},
      {"code page 1252 letters are, unassigned bytes are not",
       join({chars("\x81\x9D\xE9\x80"), {{Act::Char, 0x100}}}), "\xE9\x80", false},
      {"a full line takes no more", chars(std::string(300, 'a')), std::string(255, 'a'), false},
      {"a long text is cut to 255", {{Act::Text, 0, std::string(300, 'b')}, {Act::Char, 'c'}},
       std::string(255, 'b'), false},
      {"a set text is edited on", join({{{Act::Text, 0, "Name"}, back}, chars("o")}), "Namo",
       false},
      {"a full line can be shortened",
       join({chars(std::string(255, 'a')), {back}, chars("zz")}), std::string(254, 'a') + "z",
       false},
  };
  for (const Case& c : cases) {
    SetInputText("");
    SetInputDone(false);
    for (const Act& a : c.acts) {
      switch (a.kind) {
        case Act::Char: Send(WM_CHAR, a.value); break;
        // Deleting and ending work through WM_KEYDOWN. The '\b' that arrives as WM_CHAR is dropped
        // like other control characters, so a backspace press that produces both messages removes
        // one letter, not two.
        case Act::Key: Send(WM_KEYDOWN, a.value); break;
        case Act::Text: SetInputText(a.text.c_str()); break;
        case Act::Done: SetInputDone(a.value != 0); break;
      }
    }
    EXPECT_EQ(std::string(GetInputText()), c.line) << c.what;
    EXPECT_EQ(IsInputDone(), c.done) << c.what;
  }
}

TEST_F(AppWindowTest, WithoutTheWindowObjectKeysLeaveTheLine) {
  SetInputText("ab");
  // The pointer is put back before the checks, so a failed expectation cannot leave the global
  // empty.
  AppWindow* saved = gAppWindow;
  gAppWindow = nullptr;
  Send(WM_KEYDOWN, VK_BACK);
  Send(WM_KEYDOWN, VK_RETURN);
  gAppWindow = saved;
  EXPECT_STREQ(GetInputText(), "ab");
  EXPECT_FALSE(IsInputDone());
}

TEST_F(AppWindowTest, ScreenshotOnTheFirstPressOfKeypadMultiply) {
  // lParam is laid out as Windows does it: repeat count in the low 16 bits, scan code from bit 16,
  // flags at the top. A set previous-state bit marks an auto-repeat, which must not ask for
  // another screenshot. The press with Alt held arrives as WM_SYSKEYDOWN and counts too.
  struct Case {
    uint32_t message;
    uintptr_t vk;
    intptr_t lParam;
    int request;
  } cases[] = {
      {WM_KEYDOWN, VK_MULTIPLY, 1 | (0x37 << 16), 1},
      {WM_KEYDOWN, VK_MULTIPLY, 1 | (0x37 << 16) | kKeyPreviousStateBit, 0},
      {WM_SYSKEYDOWN, VK_MULTIPLY, 1 | (0x37 << 16) | kKeyContextBit, 1},
      {WM_KEYUP, VK_MULTIPLY, 1 | (0x37 << 16) | kKeyPreviousStateBit | kKeyTransitionBit, 0},
      {WM_KEYDOWN, VK_ADD, 1 | (0x4E << 16), 0},
      {WM_CHAR, '*', 1, 0},
  };
  for (const Case& c : cases) {
    gScreenshotRequest.store(0);
    Send(c.message, c.vk, c.lParam);
    EXPECT_EQ(gScreenshotRequest.load(), c.request) << std::hex << c.message << " " << c.lParam;
  }
}

TEST_F(AppWindowTest, ScreenshotThroughThePlatformOncePerPress) {
  app_.Create();
  ASSERT_NE(app_.GetHandle(), nullptr);
  // Takes the messages from creating the window out of the way before the first key is injected.
  PumpMessages(true);
  struct Step {
    std::function<void()> inject;
    int request;
  } steps[] = {
      {[] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, true); }, 1},
      {[] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, true, true); }, 0},
      {[] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, true, true); }, 0},
      {[] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, false); }, 0},
      {[] { InjectKey(SDL_SCANCODE_KP_MULTIPLY, true); }, 1},
      {[] { InjectKey(SDL_SCANCODE_8, true, false, KMOD_LSHIFT); }, 0},  // the other '*'
      {[] { InjectText("*"); }, 0},
  };
  for (const Step& s : steps) {
    // The request stays set until someone clears it, so without this a press would make the
    // following repeat look like a new request.
    gScreenshotRequest.store(0);
    s.inject();
    PumpMessages(true);
    EXPECT_EQ(gScreenshotRequest.load(), s.request);
  }
}

TEST_F(AppWindowTest, FocusStatesThroughThePlatform) {
  app_.Create();
  ASSERT_NE(app_.GetHandle(), nullptr);
  EXPECT_EQ(gFocusState.load(), 3) << "focused and active once created";
  EXPECT_TRUE(IsWindowActive());
  // Each row continues from the one before. Minimising from 3 ends at 1 here, where a bare
  // SC_MINIMIZE leaves 0. Losing the focus then gives 2, and restoring keeps 2 until the focus
  // returns, while a restore right after minimising goes straight back to 3.
  struct Step {
    uint8_t event;
    int state;
  } steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, 2},  {SDL_WINDOWEVENT_FOCUS_GAINED, 3},
      {SDL_WINDOWEVENT_MINIMIZED, 1},   {SDL_WINDOWEVENT_FOCUS_LOST, 2},
      {SDL_WINDOWEVENT_RESTORED, 2},    {SDL_WINDOWEVENT_FOCUS_GAINED, 3},
      {SDL_WINDOWEVENT_MINIMIZED, 1},   {SDL_WINDOWEVENT_RESTORED, 3},
  };
  for (const Step& s : steps) {
    InjectWindowEvent(s.event);
    PumpMessages(true);
    EXPECT_EQ(gFocusState.load(), s.state) << int(s.event);
  }
}

TEST_F(AppWindowTest, TypingThroughThePlatform) {
  app_.Create();
  ASSERT_NE(app_.GetHandle(), nullptr);
  PumpMessages(true);
  // Tab and Escape leave no character behind, so the backspace removes the 'o'. The two UTF-8
  // bytes C3 A9 are stored as the single byte E9, and the 'x' comes after Enter and is ignored.
  InjectText("Jo");
  InjectKey(SDL_SCANCODE_TAB, true);
  InjectKey(SDL_SCANCODE_ESCAPE, true);
  InjectKey(SDL_SCANCODE_BACKSPACE, true);
  InjectText("\xC3\xA9");  // é
  InjectKey(SDL_SCANCODE_RETURN, true);
  InjectText("x");
  PumpMessages(true);
  EXPECT_STREQ(GetInputText(), "J\xE9");
  EXPECT_TRUE(IsInputDone());
}

TEST_F(AppWindowTest, SystemCloseShutsDownOnce) {
  // The second round releases the display objects before the close, so the shutdown has to cope
  // with objects that are already gone and still stop the render thread exactly once.
  for (bool releasedBefore : {false, true}) {
    AppWindow app;
    app.Create();
    ASSERT_NE(app.GetHandle(), nullptr);
    Display display(app.GetHandle());
    display.SelectDriver(0);
    display.SetCooperativeLevel(kCoopExclusive | kCoopFullScreen | kCoopAllowReboot);
    ASSERT_EQ(display.SetMode(640, 480, 16), 0);
    gDisplay = &display;
    KeepDisplayObjects();
    // No real render thread runs here. The flag makes the shutdown believe in one, and CountStop
    // stands in for stopping it.
    gRenderThreadStarted.store(1);
    gStopRenderThread = CountStop;
    gStops = 0;
    if (releasedBefore) ReleaseDisplayObjects();  // as a fatal error does first
    PumpMessages(true);
    // Drops everything recorded during the setup, so the list of closing messages below comes from
    // the quit alone.
    gHooked.clear();

    InjectQuit();
    std::vector<WindowMessage> got = PumpMessages(true);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, WM_QUIT);
    EXPECT_EQ(got.back().wParam, 0u);
    // Close, then the destroy from the default processing: both reach the
    // hook, the shutdown work runs for real once.
    std::vector<uint32_t> closing;
    for (const Hooked& h : gHooked)
      if (h.message == WM_CLOSE || h.message == WM_DESTROY) closing.push_back(h.message);
    EXPECT_EQ(closing, (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(gStops, 1);
    EXPECT_EQ(gRenderThreadStarted.load(), 0);
    EXPECT_EQ(gBackBuffer, nullptr);
    EXPECT_EQ(gPrimarySurface, nullptr);
    EXPECT_EQ(gDirectDraw, nullptr);
    EXPECT_EQ(gDirectDraw2, nullptr);
    EXPECT_EQ(display.GetPrimary(), nullptr);
    EXPECT_FALSE(IsPlatformWindow(app.GetHandle()));
    // display belongs to this round of the loop, so the global must let go of it before it is
    // destroyed.
    gDisplay = nullptr;
  }
}

}  // namespace
