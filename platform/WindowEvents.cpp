// SDL events into window messages, on the platform thread.
#include <cstring>
#include <string>

#include "platform/Cp1252.h"
#include "platform/KeyCodes.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "platform/WindowCursor.h"
#include "platform/WindowState.h"

namespace {
// Reads the live window's handle for each message and only queues it, so no window procedure runs
// on this thread.
void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  PostMessage(Platform().window.load(), message, wParam, lParam);
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
  PlatformState& p = Platform();
  WindowHandle window = p.window.load();
  switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      InvalidatePlatformWindow(window);
      PresentNow();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      PresentNow();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Activation first, then the keyboard focus, as the system orders them.
      p.appActive.store(true);
      // Both flags are stored before anything is queued, so a procedure handling these messages
      // does not find the state from before the change.
      p.hasFocus.store(true);
      Post(WM_ACTIVATEAPP, 1, 0);
      Post(WM_ACTIVATE, WA_ACTIVE, 0);
      Post(WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      p.appActive.store(false);
      p.hasFocus.store(false);
      // The loss goes out in a different order from the gain: WM_ACTIVATE comes before
      // WM_ACTIVATEAPP, and the keyboard focus goes last.
      Post(WM_ACTIVATE, WA_INACTIVE, 0);
      Post(WM_ACTIVATEAPP, 0, 0);
      Post(WM_KILLFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      p.minimised = true;
      Post(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      Post(WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Only a return from the minimised state counts. A restore or maximise of a window already
      // on screen queues nothing here.
      if (p.minimised) {
        p.minimised = false;
        int ww = 0, wh = 0;
        if (SDL_Window* sw = p.window.load()) SDL_GetWindowSize(sw, &ww, &wh);
        Post(WM_SYSCOMMAND, SC_RESTORE, 0);
        // The size is the window's own, not the mode's: 640 x 480 packs as 0x01E00280, height in
        // the high half.
        Post(WM_SIZE, SIZE_RESTORED, MakePointParam(ww, wh));
        InvalidatePlatformWindow(window);
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Post(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

// The characters the system's key translation makes from keys rather than
// from text.
int KeyCharacter(uint8_t vk) {
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

void TranslateKey(const SDL_KeyboardEvent& k) {
  bool down = k.type == SDL_KEYDOWN;
  KeyCode code = KeyCodeFromSdlScancode(k.keysym.scancode);
  // The key state is recorded ahead of the virtual-key test, so a key with a scan code but no
  // virtual key still updates it and just makes no message.
  if (code.scan) RecordKeyState(DirectInputKey(code), down);
  if (!code.vk) return;
  bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  // Alt is also tested by its own code, because the modifier may already be clear when Alt itself
  // is released. F10 counts as a system key even without Alt.
  bool sys = alt || code.vk == VK_MENU || code.vk == VK_F10;
  // The low 1 is the repeat count, since each SDL event makes one message. With scan code 0x1C and
  // no other flags, a first press gives 0x001C0001 and the release 0xC01C0001.
  intptr_t lp = 1 | (static_cast<intptr_t>(code.scan) << 16);
  if (code.extended) lp |= kKeyExtendedBit;
  if (alt) lp |= kKeyContextBit;
  if (!down) {
    lp |= kKeyPreviousStateBit | kKeyTransitionBit;
  } else if (k.repeat) {
    lp |= kKeyPreviousStateBit;
  }
  uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Post(message, code.vk, lp);
  if (down && !sys)
    if (int c = KeyCharacter(code.vk)) Post(WM_CHAR, static_cast<uintptr_t>(c), lp);
}

// Length in bytes from the lead byte alone: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte
// counts as 1, so the caller's loop still moves on.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// One character at a time, so that one the code page lacks is dropped alone.
void TranslateText(const char* utf8) {
  size_t n = strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (size_t i = 0; i < n;) {
    size_t len = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end of the text is shortened, which keeps the view inside the
    // event's buffer.
    if (len > n - i) len = n - i;
    std::string out;
    if (Utf8ToCp1252(std::string_view(utf8 + i, len), out) && out.size() == 1)
      Post(WM_CHAR, static_cast<unsigned char>(out[0]), 1);
    i += len;
  }
}

void TranslateMotion(const SDL_MouseMotionEvent& m) {
  PlatformState& p = Platform();
  // Compared in raw window coordinates, before the conversion to mode pixels. A motion to some
  // other point is handled normally and leaves the echo still expected.
  if (p.warpEchoPending && m.x == p.warpEchoX && m.y == p.warpEchoY) {
    // The motion our own warp caused: the position is already known.
    p.warpEchoPending = false;
    return;
  }
  int x, y;
  WindowToMode(m.x, m.y, &x, &y);
  NoteCursorPosition(x, y);
  Post(WM_MOUSEMOVE, p.buttons, MakePointParam(x, y));
}

void TranslateButton(const SDL_MouseButtonEvent& b) {
  PlatformState& p = Platform();
  uint32_t flag, downMessage, upMessage, doubleMessage;
  switch (b.button) {
    case SDL_BUTTON_LEFT:
      flag = MK_LBUTTON, downMessage = WM_LBUTTONDOWN, upMessage = WM_LBUTTONUP,
      doubleMessage = WM_LBUTTONDBLCLK;
      break;
    case SDL_BUTTON_RIGHT:
      flag = MK_RBUTTON, downMessage = WM_RBUTTONDOWN, upMessage = WM_RBUTTONUP,
      doubleMessage = WM_RBUTTONDBLCLK;
      break;
    case SDL_BUTTON_MIDDLE:
      flag = MK_MBUTTON, downMessage = WM_MBUTTONDOWN, upMessage = WM_MBUTTONUP,
      doubleMessage = WM_MBUTTONDBLCLK;
      break;
    default:
      return;
  }
  bool down = b.type == SDL_MOUSEBUTTONDOWN;
  if (down) {
    // The mask changes before the message is built, so a press includes its own button and a
    // release does not: right pressed while left is held sends 0x03, then releasing left sends
    // 0x02.
    p.buttons |= flag;
  } else {
    p.buttons &= ~flag;
  }
  int x, y;
  WindowToMode(b.x, b.y, &x, &y);
  NoteCursorPosition(x, y);
  // A double-click message replaces the second press rather than following it, and a third quick
  // click is a plain press again.
  uint32_t message = !down ? upMessage
                     : (b.clicks == 2 && p.doubleClicks.load()) ? doubleMessage
                                                                : downMessage;
  Post(message, p.buttons, MakePointParam(x, y));
}

void TranslateUserEvent(const SDL_UserEvent& u) {
  PlatformState& p = Platform();
  if (u.code == 0) {
    p.wakePending.store(false);
    return;
  }
  uint64_t n = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(u.data1));
  {
    std::lock_guard<std::mutex> lock(p.syncMutex);
    // Keeps the highest number seen, so progress never runs backwards: 4 arriving after 5 leaves
    // 5.
    if (n > p.syncDone) p.syncDone = n;
  }
  p.syncSignal.notify_all();
}
}  // namespace

void TranslateEvent(const SDL_Event& e) {
  if (e.type == PlatformWakeEvent()) {
    TranslateUserEvent(e.user);
    return;
  }
  switch (e.type) {
    case SDL_QUIT:  // also SIGINT and SIGTERM: they end the game like a close
      Post(WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(e.key);
      break;
    case SDL_TEXTINPUT:
      TranslateText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      TranslateMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(e.button);
      break;
    default:
      break;
  }
}
