/*
 * Replaces the crew voice's speech channel and its inputs with plain data, so a test can set what
 * the crew sees and read back what it says. The harness saves the global callback tables and
 * flags, points them at one recorder through gCrewRecorder, and puts them back when it is
 * destroyed. Speech calls land in the recorder's queue and log, while input callbacks read its
 * fields at the moment they are called, so a changed field counts from the next call on. Only one
 * harness can be active at a time, because the lambdas capture nothing and share that pointer.
 */
#pragma once
#include <algorithm>
#include <deque>
#include <vector>

#include "heli/flight/FlightModel.h"
#include "mission/crew/CrewSpeech.h"
#include "mission/crew/CrewVoice.h"
#include "mission/procedure/ProcedureErrors.h"
#include "mission/sim/FlightFlags.h"

// A speech channel that records what is said and plays each utterance for
// a set number of steps, head first; and crew inputs the test sets by hand.
struct CrewSpeechRecorder {
  struct Utterance {
    SpeechId id;
    int stepsLeft;
  };
  std::vector<SpeechId> heard;  // everything accepted, in order
  std::deque<Utterance> queue;
  std::vector<int> console;
  bool enabled = true;
  int stepsPerUtterance = 3;

  FlightModelOutput flight{};
  double door = 0.0;
  int32_t landed = 0;
  double boom = 0.0;
  bool load = false;
  int32_t stage = 1;
  int32_t type = 11;
  double missionTime = 0.0;
  double toSite = 1000.0, toVictim = -1.0, toTask = -1.0;
  int32_t helpers = 0, heliVictims = 0, fieldVictims = 0, device = 1;
  // Stays -1 until the setStage callback runs, then holds the last stage passed to it.
  int32_t stageSet = -1;

  // A repeated id is not doubled in the queue: the old entry goes and a new one with full playing
  // time joins the tail. It is still logged again in heard, so Count rises by one each time.
  void Add(SpeechId id) {
    if (!enabled) return;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [id](const Utterance& u) { return u.id == id; }),
                queue.end());
    queue.push_back({id, stepsPerUtterance});
    heard.push_back(id);
  }
  // One step of playing.
  void Tick() {
    // Only the head loses time. With 3 steps per utterance the third tick as head removes it, and
    // the next entry starts on the following tick.
    if (!queue.empty() && --queue.front().stepsLeft <= 0) queue.pop_front();
  }
  // Empties the queue as if all had been played; heard keeps its entries, so counts do not change.
  void PlayAll() { queue.clear(); }
  bool Pending(SpeechId id) const {
    return std::any_of(queue.begin(), queue.end(), [id](const Utterance& u) { return u.id == id; });
  }
  int Count(SpeechId id) const { return int(std::count(heard.begin(), heard.end(), id)); }
  // The crew voice's step, then one step of playing.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The voice runs before the tick, so an utterance added to an empty queue in this step has
      // already lost one of its steps when Step returns.
      CrewVoice::Update();
      Tick();
    }
  }
};

inline CrewSpeechRecorder* gCrewRecorder = nullptr;

// Installs a recorder for the crew voice and the error monitor, and puts
// everything back at the end.
struct CrewHarness {
  CrewSpeechRecorder rec;
  // These member initialisers run before the constructor body, so they hold the values from before
  // the harness overwrites them.
  CrewSpeech savedSpeech = gCrewSpeech;
  CrewInputs savedInputs = gCrewInputs;
  ProcedureInputs savedProcedure = gProcedureInputs;
  FlightFlags savedFlags = gFlightFlags;

  CrewHarness() {
    gCrewRecorder = &rec;
    CrewSpeech& s = gCrewSpeech;
    s.say = [](SpeechId id) { gCrewRecorder->Add(id); };
    s.enqueue = [](SpeechId id) { gCrewRecorder->Add(id); };
    s.sayNow = [](SpeechId id) {
      // Checked before the clear, so a disabled channel keeps its queue as well as refusing the
      // id.
      if (!gCrewRecorder->enabled) return;
      gCrewRecorder->queue.clear();
      gCrewRecorder->Add(id);
    };
    s.sayIfIdle = [](SpeechId id) {
      if (gCrewRecorder->queue.empty()) gCrewRecorder->Add(id);
    };
    s.cancel = [](SpeechId id) {
      auto& q = gCrewRecorder->queue;
      q.erase(std::remove_if(q.begin(), q.end(),
                             [id](const CrewSpeechRecorder::Utterance& u) { return u.id == id; }),
              q.end());
    };
    s.isPending = [](SpeechId id) { return gCrewRecorder->Pending(id); };
    s.isQueued = [](SpeechId id) { return gCrewRecorder->Pending(id); };
    s.setEnabled = [](bool e) { gCrewRecorder->enabled = e; };
    s.isEnabled = [] { return gCrewRecorder->enabled; };
    CrewInputs& in = gCrewInputs;
    in.flight = []() -> const FlightModelOutput* { return &gCrewRecorder->flight; };
    in.doorOpening = [] { return gCrewRecorder->door; };
    in.landedState = [] { return gCrewRecorder->landed; };
    in.boomPosition = [] { return gCrewRecorder->boom; };
    in.loadOnCable = [] { return gCrewRecorder->load; };
    in.stage = [] { return gCrewRecorder->stage; };
    in.missionType = [] { return gCrewRecorder->type; };
    in.missionTime = [] { return gCrewRecorder->missionTime; };
    in.distanceToSite = [] { return gCrewRecorder->toSite; };
    in.distanceToNearestVictim = [] { return gCrewRecorder->toVictim; };
    in.distanceToNearestTask = [] { return gCrewRecorder->toTask; };
    in.fieldHelpers = [] { return gCrewRecorder->helpers; };
    in.victimsInHelicopter = [] { return gCrewRecorder->heliVictims; };
    in.victimsInField = [] { return gCrewRecorder->fieldVictims; };
    in.hoistDeviceNeeded = [] { return gCrewRecorder->device; };
    in.setStage = [](int32_t stage) { gCrewRecorder->stageSet = stage; };
    in.console = [](int id) { gCrewRecorder->console.push_back(id); };
    // A fixed 0 makes whatever is picked by chance the same on every run.
    in.random = [] { return int32_t(0); };
    gFlightFlags.startPosition = 0;
    gFlightFlags.physicsMode = 1;
    gFlightFlags.campaignFlight = 0;
    gFlightFlags.pilotImmortal = 0;
    gFlightFlags.trainingFlight = 0;
    // Comes last, so the reset already works with the recorder's callbacks and the flags set
    // above.
    CrewVoice::Reset();
  }
  ~CrewHarness() {
    // The tables go back before the reset, and the pointer is cleared after it, so no callback of
    // this harness is left in them when the recorder goes away.
    gCrewSpeech = savedSpeech;
    gCrewInputs = savedInputs;
    gProcedureInputs = savedProcedure;
    gFlightFlags = savedFlags;
    CrewVoice::Reset();
    gCrewRecorder = nullptr;
  }
};
