/*
 * Creates the program's windows and turns their messages into shared state: focus bits, a
 * screenshot request and one text-input line. CreateWithClass makes each platform window with one
 * of two procedures. AppWindowProc updates the state and then passes messages to gMessageHook,
 * except paint, which it finishes itself; ToolkitWindowProc answers some messages and leaves the
 * rest to DefWindowProc. Both edit the same gInputLine, which the functions at the end set and
 * read. Closing stops the render thread before the display objects it may draw with are released.
 */
#include "engine/window/AppWindow.h"

#include <cstring>

#include "engine/window/Display.h"
#include "engine/window/FocusState.h"
#include "platform/Cursor.h"
#include "platform/MessageQueue.h"

WindowProc gMessageHook = DefaultMessageHook;
AppWindow* gAppWindow = nullptr;
WindowHandle gWindowHandle = nullptr;
std::atomic<int> gRenderThreadStarted{0};
std::atomic<int> gScreenshotRequest{0};
void (*gStopRenderThread)() = nullptr;

namespace {
// 255 is also the largest value the uint8_t length can hold; the array has one byte more for the
// terminator.
constexpr int kInputCapacity = 255;

struct InputLine {
  char text[kInputCapacity + 1] = {};
  uint8_t length = 0;
  uint8_t done = 0;
  uint8_t windowActive = 0;
};
InputLine gInputLine;

// Printable code page 1252: no control characters, no DEL, none of the five
// bytes the code page leaves unassigned.
bool IsPrintable(uintptr_t c) {
  if (c < 32 || c == 127 || c > 255) return false;
  return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

void TypeCharacter(uintptr_t c) {
  InputLine& l = gInputLine;
  // The last accepted character goes to text[254] and its terminator to text[255], the end of the
  // array.
  if (l.done || !IsPrintable(c) || l.length >= kInputCapacity) return;
  l.text[l.length++] = static_cast<char>(c);
  l.text[l.length] = '\0';
}

void Backspace() {
  InputLine& l = gInputLine;
  if (l.done || l.length == 0) return;
  l.text[--l.length] = '\0';
}

// Runs on every key press; repeats are harmless because SetCursorShown returns when the state is
// unchanged.
void HideCursor() {
  if (gAppWindow) gAppWindow->SetCursorShown(false);
}

// Close and destroy both come here on a system close, and FatalError may
// have released the display before: every step checks and clears.
void CloseDown() {
  // exchange lets only the first caller stop the thread, so a destroy message after a close finds
  // 0 and skips it. The thread must be stopped before the surfaces go.
  if (gRenderThreadStarted.exchange(0) && gStopRenderThread) gStopRenderThread();
  ReleaseDisplayObjects();
  PostQuitMessage(0);
}
}  // namespace

// ---- Window family ----

Window::Window() = default;

Window::~Window() { Destroy(); }

void Window::CreateWithClass(WindowProc proc, uint32_t style, int x, int y, int width,
                             int height) {
  // A second call keeps a window that still exists; a handle whose window is gone is replaced.
  if (IsPlatformWindow(handle)) return;
  windowClass.name = kWindowTitle;
  windowClass.proc = proc;
  windowClass.doubleClicks = true;
  handle = CreatePlatformWindow(windowClass, kWindowTitle, style, x, y, width, height);
}

void Window::Create() {
  CreateWithClass(ToolkitWindowProc, kStyleCaption | kStyleSystemMenu | kStyleMinimizeBox,
                  kDefaultWindowPosition, kDefaultWindowPosition, 640, 480);
  if (!handle) return;
  ShowPlatformWindow(handle, showCommand);
  UpdatePlatformWindow(handle);
  TakeFocus();
  SetCursorShown(false);
}

void Window::Destroy() {
  // A close message may already have destroyed the window, so the handle is checked before use and
  // cleared either way.
  if (IsPlatformWindow(handle)) DestroyPlatformWindow(handle);
  handle = nullptr;
}

void Window::SetCursorShown(bool shown) {
  uint8_t flag = shown ? 1 : 0;
  // ShowCursor keeps a counter, so an unbalanced repeat would need as many opposite calls to undo.
  if (flag == cursorShown) return;
  ShowCursor(shown);
  cursorShown = flag;
}

void Window::SetIcon(int) {}

void Window::TakeFocus() {
  SetPlatformFocus(handle);
  // AppWindowProc never touches windowActive, so for an AppWindow the flag is set here;
  // ToolkitWindowProc updates it on activation messages.
  gInputLine.windowActive = 1;
}

void FullScreenWindow::Create() {
  CreateWithClass(ToolkitWindowProc, kStylePopup, 0, 0, kScreenExtent, kScreenExtent);
  if (!handle) return;
  ShowPlatformWindow(handle, showCommand);
  UpdatePlatformWindow(handle);
}

AppWindow::AppWindow() { gAppWindow = this; }

AppWindow::~AppWindow() {
  // Runs before gAppWindow is cleared because destroying the window can send messages that reach
  // AppWindowProc. The base destructor calls Destroy again and finds a null handle.
  Destroy();
  if (gAppWindow == this) gAppWindow = nullptr;
  // Tested after Destroy, so the handle is dropped only if its window is gone; that of another
  // live window stays.
  if (gWindowHandle && !IsPlatformWindow(gWindowHandle)) gWindowHandle = nullptr;
}

void AppWindow::Create() {
  CreateWithClass(AppWindowProc, kStylePopup | kStyleVisible | kStyleSystemMenu, 0, 0,
                  kScreenExtent, kScreenExtent);
  // Assigned before the check, so a failed creation leaves gWindowHandle null too.
  gWindowHandle = handle;
  if (!handle) return;
  ShowPlatformWindow(handle, showCommand);
  UpdatePlatformWindow(handle);
  TakeFocus();
  SetCursorShown(false);
}

// ---- Window procedures ----

intptr_t AppWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
      CloseDown();
      break;
    case WM_SETFOCUS:
      // Keyboard focus and activation are separate bits; the atomic or and and change one without
      // disturbing the other.
      gFocusState.fetch_or(kFocusKeyboard);
      break;
    case WM_KILLFOCUS:
      gFocusState.fetch_and(~kFocusKeyboard);
      break;
    case WM_ACTIVATEAPP:
      // Deactivation too: only the minimise command takes the bit away.
      gFocusState.fetch_or(kFocusActive);
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off: 0xF022 still
      // compares equal to SC_MINIMIZE, 0xF020.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) gFocusState.fetch_and(~kFocusActive);
      if ((wParam & 0xFFF0) == SC_RESTORE) gFocusState.fetch_or(kFocusActive);
      break;
    case WM_PAINT:
      BeginPaint(window);
      RestoreIfLost(gPrimarySurface);
      RestoreIfLost(gBackBuffer);
      EndPaint(window);
      return 1;
    case WM_NCMOUSEMOVE:
      HideCursor();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Auto-repeat messages have the previous-state bit set, so holding the key down asks for one
      // screenshot.
      if (wParam == VK_MULTIPLY && !(lParam & kKeyPreviousStateBit)) gScreenshotRequest.store(1);
      HideCursor();
      if (wParam == VK_BACK && gAppWindow) Backspace();
      if (wParam == VK_RETURN && gAppWindow) gInputLine.done = 1;
      break;
    case WM_CHAR:
      // Backspace and Enter arrive here too, as 8 and 13; IsPrintable refuses them, so only the
      // key-down case acts on them.
      TypeCharacter(wParam);
      break;
    default:
      break;
  }
  return gMessageHook ? gMessageHook(window, message, wParam, lParam) : 0;
}

intptr_t ToolkitWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
    case WM_ACTIVATE:
      gInputLine.windowActive = wParam != 0 ? 1 : 0;
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) InvalidatePlatformWindow(window);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_BACK) Backspace();
      if (wParam == VK_RETURN) gInputLine.done = 1;
      return 0;
    case WM_CHAR:
      TypeCharacter(wParam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        // Returning 0 keeps DefWindowProc from acting, so the system menu's close command does not
        // close the window and the screen saver does not start.
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
        case SC_KEYMENU:
        case SC_CLOSE:
          return 0;
        default:
          break;
      }
      break;
    case WM_MOVE:
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

intptr_t DefaultMessageHook(WindowHandle window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// ---- Text-input line ----

void SetInputText(const char* text) {
  InputLine& l = gInputLine;
  size_t n = text ? strnlen(text, kInputCapacity) : 0;
  // memcpy must not be given a null pointer even for zero bytes, hence the empty string.
  std::memcpy(l.text, text ? text : "", n);
  l.text[n] = '\0';
  l.length = static_cast<uint8_t>(n);
}

// Points into the live buffer, so later typing changes what the caller sees; copy it to keep it.
const char* GetInputText() { return gInputLine.text; }
// Clearing the flag reopens the line but leaves its text; a fresh entry needs SetInputText as
// well.
void SetInputDone(bool done) { gInputLine.done = done ? 1 : 0; }
bool IsInputDone() { return gInputLine.done != 0; }
bool IsWindowActive() { return gInputLine.windowActive != 0; }
