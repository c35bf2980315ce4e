/*
 * Moves the game between menu, briefing, flight, debriefing and replay, and decides frame pacing
 * and CD music. SwitchGameState compares the state its previous call left with the current one and
 * runs that transition's work: starting missions, building results, pausing or resuming the render
 * thread, choosing the wanted track. It does most of this through the function table
 * gGameStateServices, which must be filled before the first switch. UpdateCdMusic turns the wanted
 * track into play and stop calls.
 */
#include "engine/MainLoop.h"

#include <cmath>

#include "engine/FrameMailbox.h"
#include "engine/FrontEndState.h"
#include "engine/RenderThread.h"
#include "engine/Startup.h"
#include "mission/Mission.h"
#include "platform/Clock.h"

GameState gGameState = GameState::Menu;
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
  // Training takes only the time limit, physics and crash settings from the pilot and keeps the
  // weather, time of day, start and mission already in the request.
  gGameStateServices.applyCampaignChoices = [](MissionRequest& request, int training) {
    Pilot& pilot = gFrontEndState.pilot;
    request.timeLimit = pilot.save.timeLimit;
    request.physicsMode = pilot.save.physicsModel;
    request.crashes = pilot.save.crashes;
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

void DebriefingToMenu() {
  FrontEndState& fe = gFrontEndState;
  fe.inFlight = 0;
  fe.missionResult = S().buildMissionResult();
  if (fe.campaignRunning) S().logAndSavePilot(fe.missionResult, fe.trainingMission);
}

// Campaign choices go into a copy, so the menu's own request stays as it was. Up to ten starts are
// tried, with a new seed after each failure; if none succeeds, the state returns to the menu.
void PrepareAndStartMission() {
  FrontEndState& fe = gFrontEndState;
  fe.activeRequest = fe.missionRequest;
  if (fe.campaignRunning) S().applyCampaignChoices(fe.activeRequest, fe.trainingMission);
  fe.mission = S().prepareMission(&fe.activeRequest);
  if (!fe.mission) {
    S().fatalError("Error loading mission.... sorry");
    return;
  }
  bool started = false;
  for (int attempt = 0; attempt < 10 && !started; ++attempt) {
    started = S().startMission(fe.activeRequest, fe.mission) != 0;
    // The tick count often has not moved between tries: mix in the try.
    if (!started) S().setMissionSeed(fe.mission, GetTickCount() + 7919u * (attempt + 1));
  }
  if (!started) gGameState = GameState::Menu;
  fe.screenEntered = 1;
}
}  // namespace

void SwitchGameState() {
  FrontEndState& fe = gFrontEndState;
  // A requested state of 0 means that nothing was requested.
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
    if (fe.inFlight) gWantedCdTrack = 2;
    fe.missionResult = S().buildMissionResult();
  } else if (from == GameState::Debriefing && to == GameState::Menu) {
    DebriefingToMenu();
  } else if (from == GameState::Debriefing && to == GameState::Replay) {
    gWantedCdTrack = 3;
    // A replay is flown as a normal flight, so the next call must see Flight as the previous
    // state.
    gGameState = GameState::Flight;
    if (S().startMission(fe.activeRequest, fe.mission)) {
      gRenderFrameCount.store(0);
      S().resumeRenderThread();
    } else {
      gGameState = GameState::Menu;
      fe.screenEntered = 1;
      // The previous state becomes Menu below, so the debriefing-to-menu branch will not run on
      // the next call; its work is done here.
      DebriefingToMenu();
    }
  } else if (from == GameState::Menu && to == GameState::Briefing) {
    PrepareAndStartMission();
  } else if (from == GameState::Briefing && to == GameState::Flight) {
    if (!fe.inFlight) gWantedCdTrack = 3;
    gRenderFrameCount.store(0);
    S().resumeRenderThread();
  }
  gPreviousGameState = gGameState;
}

// Up to p the sleep is p, between p and 2p it fills up to 2p, and beyond that it is 0. With p =
// 33, e = 20 gives 33, e = 50 gives 16 and e = 70 gives 0.
int PacingSleepMs(double e, double p) {
  double sleep = e <= p ? p : (e < 2 * p ? 2 * p - e : 0.0);
  return static_cast<int>(std::trunc(sleep));
}

void UpdateCdMusic(double volume, const CdHooks& hooks) {
  if (!gMusicOn && volume > 0.01) {
    gMusicOn = true;
    // Any value other than the wanted track makes the comparison below start playback in this same
    // call. A volume of exactly 0.01 neither starts nor stops the music.
    gPlayingCdTrack = gWantedCdTrack + 1;
  }
  if (!gMusicOn) return;
  if (volume < 0.01) {
    if (hooks.stop) hooks.stop();
    gMusicOn = false;
  } else if (gWantedCdTrack != gPlayingCdTrack) {
    gPlayingCdTrack = gWantedCdTrack;
    if (hooks.play) hooks.play(gWantedCdTrack, gWantedCdTrack, 1);
  }
}
