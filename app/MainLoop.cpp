/*
 * Drives the game's main thread, one pass at a time: messages, state switch, input, a simulation
 * step in flight, sound, pacing, then front-end drawing. Other code asks for a state through
 * requestedState, and the next pass applies it and runs the work of the (previous, current) pair.
 * That work goes through gGameStateServices, which must be filled before the first pass. The
 * flight itself is drawn by the render thread, which the switches pause and resume. A quit request
 * runs the exit sequence, after which the loop only handles messages until the quit message.
 */
#include "app/MainLoop.h"

#include <cmath>

#include "app/Startup.h"
#include "engine/core/Log.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/RenderThread.h"
#include "engine/input/Keyboard.h"
#include "engine/input/RawInput.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/CdMusic.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "engine/window/FocusState.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/Screens.h"
#include "mission/Mission.h"
#include "mission/core/MissionStart.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

std::atomic<GameState> gGameState{GameState::Menu};
// The "from" half of the next switch. The intro code also sets it by hand to choose which pair
// that switch sees.
GameState gPreviousGameState = GameState::Menu;
int gMenuFrameCount = 0;
int gWantedCdTrack = 2;
int gPlayingCdTrack = -1;
bool gMusicOn = false;
bool gShutdownStarted = false;

GameStateServices gGameStateServices;

void UseDefaultGameStateServices() {
  gGameStateServices.pauseRenderThread = PauseRenderThread;
  gGameStateServices.resumeRenderThread = ResumeRenderThread;
  gGameStateServices.buildMissionResult = BuildMissionResult;
  gGameStateServices.prepareMission = PrepareMission;
  gGameStateServices.startMission = StartMission;
  gGameStateServices.setMissionSeed = SetMissionSeed;
  gGameStateServices.logAndSavePilot = [](const MissionResult& result, int training) {
    gFrontEndState.pilot.LogMission(result, training);
    gFrontEndState.pilot.Save();
  };
  gGameStateServices.applyCampaignChoices = [](MissionRequest& request, int training) {
    Pilot& pilot = gFrontEndState.pilot;
    request.timeLimit = pilot.save.timeLimit;
    request.physicsMode = pilot.save.physicsModel;
    request.crashes = pilot.save.crashes;
    // A training flight keeps the weather, time of day, start position and mission already in the
    // request.
    if (!training) {
      request.weather = pilot.rank.PickWeather();
      request.timeOfDay = pilot.rank.PickTimeOfDay();
      request.startPosition = 0;
      request.missionIndex = pilot.PickNextMission();
    }
  };
  gGameStateServices.fatalError = FatalError;
}

namespace {
const GameStateServices& S() { return gGameStateServices; }

// Also serves a replay that fails to start, so the campaign pilot is logged and saved on that way
// back too.
void DebriefingToMenu() {
  FrontEndState& fe = gFrontEndState;
  fe.inFlight = 0;
  fe.missionResult = S().buildMissionResult();
  if (fe.campaignRunning) S().logAndSavePilot(fe.missionResult, fe.trainingMission);
}

void PrepareAndStartMission() {
  FrontEndState& fe = gFrontEndState;
  // Campaign choices go into this copy, so missionRequest stays as it was set. A replay starts
  // again from the same copy.
  fe.activeRequest = fe.missionRequest;
  if (fe.campaignRunning) S().applyCampaignChoices(fe.activeRequest, fe.trainingMission);
  // No mission fits the pilot's rank: the running campaign stays on its page.
  if (fe.campaignRunning && !fe.trainingMission && fe.activeRequest.missionIndex < 0) {
    Log("No campaign mission fits the pilot's rank");
    gGameState = GameState::Menu;
    return;
  }
  fe.mission = S().prepareMission(&fe.activeRequest);
  if (!fe.mission) {
    S().fatalError("Error loading mission.... sorry");
    // FatalError does not return, but a replacement service may; without this the null mission
    // would be started.
    return;
  }
  bool started = false;
  // At most ten tries, with a new seed after each failure. At tick 5000 the first failure gives
  // 5000 + 7919 = 12919 and the second 5000 + 15838 = 20838.
  for (int attempt = 0; attempt < 10 && !started; ++attempt) {
    started = S().startMission(fe.activeRequest, fe.mission) != 0;
    // The tick count often has not moved between tries: mix in the try.
    if (!started) S().setMissionSeed(fe.mission, GetTickCount() + 7919u * (attempt + 1));
  }
  if (!started) gGameState = GameState::Menu;
  // The briefing's wind line shows what the start drew.
  fe.windSpeed = gMissionWind.speed;
  fe.windGust = gMissionWind.gust;
  fe.windDirection = gMissionWind.direction;
  fe.screenEntered = 1;
}
}  // namespace

void SwitchGameState() {
  FrontEndState& fe = gFrontEndState;
  // 0 means no request, so a state with the value 0 cannot be requested this way.
  if (fe.requestedState != 0) {
    gGameState = static_cast<GameState>(fe.requestedState);
    fe.requestedState = 0;
  }
  GameState from = gPreviousGameState, to = gGameState;
  if (from == GameState::Flight && to == GameState::Briefing) {
    S().pauseRenderThread();
    fe.screenEntered = 1;
    fe.missionPaused = 1;
    gMenuFrameCount = 0;
  } else if (from == GameState::Flight && to == GameState::Debriefing) {
    gWantedCdTrack = 2;
    fe.missionResult = S().buildMissionResult();
    S().pauseRenderThread();
    gMenuFrameCount = 0;
  } else if (from == GameState::Briefing && to == GameState::Debriefing) {
    // Only a mission already in flight, paused to the briefing, changes the music here.
    if (fe.inFlight) gWantedCdTrack = 2;
    fe.missionResult = S().buildMissionResult();
  } else if (from == GameState::Debriefing && to == GameState::Menu) {
    DebriefingToMenu();
  } else if (from == GameState::Debriefing && to == GameState::Replay) {
    gWantedCdTrack = 3;
    // Replay does not outlast this switch: it becomes Flight, or Menu when the start fails. The
    // mission is started again without being prepared again.
    gGameState = GameState::Flight;
    if (S().startMission(fe.activeRequest, fe.mission)) {
      gRenderFrameCount.store(0);
      S().resumeRenderThread();
    } else {
      gGameState = GameState::Menu;
      fe.screenEntered = 1;
      DebriefingToMenu();
    }
  } else if (from == GameState::Menu && to == GameState::Briefing) {
    PrepareAndStartMission();
  } else if (from == GameState::Briefing && to == GameState::Flight) {
    if (!fe.inFlight) gWantedCdTrack = 3;
    // Reset before the render thread resumes, so that no newly drawn frame is wiped from the
    // count.
    gRenderFrameCount.store(0);
    S().resumeRenderThread();
  }
  // Read again, because the work above may have changed the state. After a failed start this
  // stores Menu, and the next pass sees no transition.
  gPreviousGameState = gGameState;
}

int PacingSleepMs(double e, double p) {
  // With a period of 40, 30 elapsed gives 40, 55 gives 25, and 80 or more gives 0.
  double sleep = e <= p ? p : (e < 2 * p ? 2 * p - e : 0.0);
  return static_cast<int>(std::trunc(sleep));
}

void UpdateCdMusic(double volume, const CdHooks& hooks) {
  if (!gMusicOn && volume > 0.01) {
    gMusicOn = true;
    // Any value other than the wanted track will do: it makes the comparison below start the track
    // in this same pass. With track 2 wanted this becomes 3, so 2 is played.
    gPlayingCdTrack = gWantedCdTrack + 1;
  }
  // While the music is off, a changed gWantedCdTrack just waits and is played once the volume
  // rises.
  if (!gMusicOn) return;
  if (volume < 0.01) {
    if (hooks.stop) hooks.stop();
    gMusicOn = false;
  } else if (gWantedCdTrack != gPlayingCdTrack) {
    gPlayingCdTrack = gWantedCdTrack;
    if (hooks.play) hooks.play(gWantedCdTrack, gWantedCdTrack, 1);
  }
}

namespace {
constexpr int kDikEscape = 1;

bool EscapeDown() { return gKeyboard && gKeyboard->IsKeyDown(kDikEscape); }

// The menu runs in the pass the intro ends in, and a key it reads there
// already requests the briefing. Left as Flight, the switch would take that
// for a paused flight and show the briefing of a mission never prepared.
constexpr GameState kStateLeftByTheIntro = GameState::Menu;

void PlayCd(int from, int to, int flags) { CD_Play(from, to, flags != 0); }

// One pass's drawing of the front-end states; the flight is drawn by the
// render thread.
void DrawFrontEnd() {
  FrontEndState& fe = gFrontEndState;
  Display* display = gDisplay;
  if (gGameState == GameState::IntroPicture) {
    int r = DrawIntroPicture(gMenuOriginX, gMenuOriginY);
    if (display) display->Flip();
    if (gKeyboard) gKeyboard->Poll();
    bool click = gMousePointer && gMousePointer->WasLeftPressed();
    if (click || EscapeDown() || r == 0) {
      // Without a loaded movie the picture leads straight to the menu, which is then drawn in this
      // same pass.
      if (gIntroMovieLoaded) {
        gPreviousGameState = GameState::IntroPicture;
        gGameState = GameState::IntroMovie;
      } else {
        gPreviousGameState = kStateLeftByTheIntro;
        gGameState = GameState::Menu;
      }
    }
  }
  // One intro state a pass: the click that ends the picture does not end the
  // movie too.
  else if (gGameState == GameState::IntroMovie) {
    int r = RenderIntroMovie();
    if (display) display->Flip();
    if (gKeyboard) gKeyboard->Poll();
    bool click = gMousePointer && gMousePointer->WasLeftPressed();
    if (click || EscapeDown() || r == 0) {
      StopIntroMovie();
      gPreviousGameState = kStateLeftByTheIntro;
      gGameState = GameState::Menu;
      Log("Intromovie finished.");
      gWantedCdTrack = 2;
    }
  }
  Screen* screen = nullptr;
  // The menu and briefing are drawn only while the window is active; the debriefing is drawn
  // regardless.
  if (gGameState == GameState::Menu && IsWindowActive()) screen = &gStartScreen;
  if (gGameState == GameState::Briefing && IsWindowActive()) screen = &gBriefingScreen;
  if (gGameState == GameState::Debriefing) screen = &gDebriefingScreen;
  if (!screen) return;
  // The menu tree draws through the root panel and switches pages at the
  // frame's end; the mission screens draw their own panel alone.
  const bool menu = screen == &gStartScreen;
  Container* panel = menu ? fe.rootPanel : &screen->Panel();
  if (!panel) return;
  RunMenuFrame(*screen, *panel, fe, display, gMenuFrameCount < 3, menu);
}

void RunExitSequence() {
  // The outro needs the display and keyboard, so it runs before Shutdown releases input and the
  // renderer.
  CloseIntroMovie();
  if (LoadOutroPicture("Outro.bmp", 5.0)) {
    bool escape = false;
    int r;
    do {
      r = DrawOutroPicture(gMenuOriginX, gMenuOriginY);
      if (gKeyboard) gKeyboard->Poll();
      escape = EscapeDown();
      if (gDisplay) gDisplay->Flip();
    } while (r != 0 && !escape);
  }
  Shutdown();
}
}  // namespace

int RunMainLoop() {
  FrontEndState& fe = gFrontEndState;
  uint32_t previousPassStart = gLoopStartTick;
  const CdHooks cd{PlayCd, CD_Stop};
  for (;;) {
    // 1. Messages. A close of the window before the exit sequence is a
    // quit request, so the settings are saved as on a normal quit.
    WindowMessage msg;
    while (PeekMessage(msg, false)) {
      if (!GetMessage(msg)) return static_cast<int>(msg.wParam);
      // Once shutdown has started, a close must reach the window through DispatchMessage; Shutdown
      // posts one itself.
      if (msg.message == WM_CLOSE && !gShutdownStarted) {
        fe.quitRequested = 1;
        continue;
      }
      DispatchMessage(msg);
    }
    if (gShutdownStarted) {
      // Only messages from now on: wait for the next one instead of spinning.
      if (!GetMessage(msg)) return static_cast<int>(msg.wParam);
      DispatchMessage(msg);
      continue;
    }
    SwitchGameState();
    uint32_t passStart = GetTickCount();
    // Measured from start to start, so it includes the last pass's sleep and drawing.
    double elapsed = static_cast<double>(TickDelta(passStart, previousPassStart));
    PollInput();
    // Without full focus the simulation stands still. previousPassStart still moves on, so the
    // missed time is not made up in one large step.
    if (gGameState == GameState::Flight && gFocusState.load() == kFocusFull) {
      uint32_t before = GetTickCount();
      gStepHook(elapsed / 1000.0);
      gSimTimeMs += static_cast<uint32_t>(TickDelta(GetTickCount(), before));
    }
    gAudioMixer.Update(1.0 / 30);
    if (gGameState != GameState::IntroMovie && gGameState != GameState::IntroPicture)
      UpdateCdMusic(gAudioMixer.GetMusicVolume(), cd);
    if (gGameState == GameState::Flight) {
      // Covers the whole last pass plus this one's work so far, which is why the sleep aims at two
      // periods. With a period of 40, a last pass of 40 and 10 of work, e is 50 and the sleep 30,
      // making this pass about 40 again.
      double e = static_cast<double>(TickDelta(GetTickCount(), previousPassStart));
      int sleep = PacingSleepMs(e, gFramePeriodMs);
      if (sleep > 0 && !gShutdownStarted) SleepMs(static_cast<uint32_t>(sleep));
    }
    previousPassStart = passStart;
    if (gMousePointer) gMousePointer->Poll();
    fe.time = GetTickCount() / 1000.0;
    DrawFrontEnd();
    ++gMenuFrameCount;
    // Taken before the exit sequence, so the outro does not count as time in game.
    gLastPassEndTick = GetTickCount();
    // Runs once although the request stays set: Shutdown sets gShutdownStarted, and later passes
    // no longer get this far.
    if (fe.quitRequested) RunExitSequence();
  }
}
