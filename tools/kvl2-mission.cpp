// kvl2-mission: one demo mission flown headless through the real simulation
// step by a pilot script, with the result and a transcript on standard
// output. See docs/mission-runner.md.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bindings.h"
#include "app/Startup.h"
#include "engine/core/Log.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/RenderThread.h"
#include "engine/game/ConfigBlock.h"
#include "engine/game/MissionResult.h"
#include "engine/input/RawInput.h"
#include "engine/language/Language.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/sound/AudioMixer.h"
#include "engine/window/AppWindow.h"
#include "engine/window/Display.h"
#include "heli/flight/FlightAxes.h"
#include "mission/Mission.h"
#include "mission/Simulation.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/core/RescueTask.h"
#include "mission/crew/CrewSpeech.h"
#include "mission/procedure/ProcedureErrors.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/MessageConsole.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/Random.h"
#include "platform/WindowMessages.h"
#include "tools/DemoInstall.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

// A back buffer in plain memory: the frames are drawn, nobody looks.
class MemoryBackBuffer : public RenderSurfaces {
 public:
  MemoryBackBuffer(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * size_t(h) * 4) {}
  PixelFormat Format() const override { return PixelFormat::Xrgb8888; }
  int LockBackBuffer(RenderTargetView* v) override {
    v->pixels = pixels_.data();
    v->pitch = w_ * 4;
    v->width = w_;
    v->height = h_;
    v->format = PixelFormat::Xrgb8888;
    return 1;
  }
  void UnlockBackBuffer() override {}

 private:
  int w_, h_;
  std::vector<uint8_t> pixels_;
};

struct Command {
  int line = 0;
  std::vector<std::string> words;
};

struct Script {
  uint32_t seed = 1;
  MissionRequest request;
  int stepLimit = 30 * 60 * 30;
  std::vector<Command> commands;
};

int gStep = 0;
std::string gStartFolder = ".";
// --time: the wall time of every step and of every drawn frame, in us.
bool gTiming = false;
std::vector<double> gStepTimes, gFrameTimes;
// --window: the game's own window and display, the frames drawn by its
// render thread.
bool gWindowMode = false;
// --shots: where shot lines save their pictures; without it none is saved.
std::string gShotFolder;

// V held within -L .. L.
double Limit(double v, double l) { return std::fmax(-l, std::fmin(l, v)); }

void PrintTimes(const char* what, std::vector<double> t) {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  std::printf("time %s median %.0f us p99 %.0f us max %.0f us over %zu\n", what, t[t.size() / 2],
              t[std::min(t.size() - 1, t.size() * 99 / 100)], t.back(), t.size());
}
// How often each speech id was said, queued or said at once.
int gSaidCount[kSpeechIdCount] = {};
GameState gRequested = GameState(0);
std::vector<std::string> gTranscript;

void Note(const std::string& text) {
  char head[32];
  std::snprintf(head, sizeof head, "%6d ", gStep);
  gTranscript.push_back(head + text);
  std::printf("%s%s\n", head, text.c_str());
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseDouble(const std::string& s, double lo, double hi, double* out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool Fail(int line, const std::string& why) {
  std::fprintf(stderr, "script line %d: %s\n", line, why.c_str());
  return false;
}

// Set-up lines and the actions after them; every number range-checked.
bool ReadScript(const char* path, Script* s) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  struct SetupLine {
    const char* word;
    int32_t* field;
    long long lo, hi;
  };
  MissionRequest& r = s->request;
  r.timeLimit = 0;
  r.startPosition = 1;
  r.physicsMode = 0;
  r.crashes = 0;
  r.timeOfDay = 1;
  r.weather = 0;
  const SetupLine setup[] = {
      {"weather", &r.weather, 0, 5},        {"time", &r.timeOfDay, 0, 3},
      {"start", &r.startPosition, 0, 2},    {"physics", &r.physicsMode, 0, 3},
      {"crashes", &r.crashes, 0, 1},        {"timelimit", &r.timeLimit, 0, 1},
  };
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    Command c;
    c.line = number;
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty()) continue;
    const std::string& head = c.words[0];
    bool isSetup = false;
    for (const SetupLine& l : setup) {
      if (head != l.word) continue;
      long long v;
      if (c.words.size() != 2 || !ParseInt(c.words[1], l.lo, l.hi, &v))
        return Fail(number, head + " wants one number in range");
      *l.field = int32_t(v);
      isSetup = true;
    }
    if (isSetup) continue;
    long long v;
    if (head == "seed") {
      if (c.words.size() != 2 || !ParseInt(c.words[1], 0, 0xFFFFFFFFll, &v))
        return Fail(number, "seed wants a tick count");
      s->seed = uint32_t(v);
    } else if (head == "limit") {
      if (c.words.size() != 2 || !ParseInt(c.words[1], 1, 1000000, &v))
        return Fail(number, "limit wants a step count");
      s->stepLimit = int(v);
    } else {
      s->commands.push_back(c);
    }
  }
  return true;
}

// Virtual-key codes of the names a script may press.
int KeyCode(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    long long n;
    if (ParseInt(name.substr(1), 1, 12, &n)) return VK_F1 + int(n) - 1;
  }
  if (name == "Escape") return VK_ESCAPE;
  if (name == "Shift") return VK_SHIFT;
  if (name == "Space") return VK_SPACE;
  return -1;
}

const char* kStageNames[] = {"none", "at site", "to hospital", "to drop-off", "to base",
                             "completed", "failed"};

class Runner {
 public:
  explicit Runner(const Script& s) : script_(s) {}

  // Set-up, the flight, the result; the exit status.
  int Run() {
    MissionResult result;
    int status = Fly();
    if (status == 2) return 2;
    result = BuildMissionResult();
    PrintResult(result);
    return status;
  }

 private:
  enum class Pilot { Stick, Hover, Land, Seek };
  struct SimStickValues {
    double collective = 0, pedal = 0, pitch = 0, bank = 0;
  };

  int Fly() {
    for (const Command& c : script_.commands) {
      if (gRequested == GameState::Debriefing) break;
      if (!Do(c)) {
        std::printf("script line %d failed at step %d\n", c.line, gStep);
        Leave();
        return 1;
      }
    }
    if (gRequested != GameState::Debriefing) Leave();
    return 0;
  }

  bool Do(const Command& c) {
    const std::vector<std::string>& w = c.words;
    const std::string& head = w[0];
    double a = 0, b = 0, d = 0, e = 0;
    long long n = 0, limit = 0;
    if (head == "stick" && w.size() == 5 && ParseDouble(w[1], -1, 1, &a) &&
        ParseDouble(w[2], -1, 1, &b) && ParseDouble(w[3], -1, 1, &d) && ParseDouble(w[4], -1, 1, &e)) {
      pilot_ = Pilot::Stick;
      stick_ = {a, b, d, e};
      return true;
    }
    if (head == "hover" && w.size() == 2 && ParseDouble(w[1], 0.5, 3000, &a)) {
      pilot_ = Pilot::Hover;
      hoverHeight_ = a;
      cruise_ = 0.0;
      return true;
    }
    if (head == "follow" && w.size() == 5 && (w[1] == "task" || w[1] == "victim") &&
        ParseDouble(w[2], -100, 100, &a) && ParseDouble(w[3], -100, 100, &b) &&
        ParseDouble(w[4], 0.5, 3000, &d)) {
      // Over the first open task's subject, or the first survivor in the
      // field, as it moves (a swimmer).
      followVictim_ = w[1] == "victim";
      if (!Followed()) return false;
      pilot_ = Pilot::Hover;
      holdPoint_ = follow_ = true;
      followStarted_ = false;
      cruise_ = 0.0;
      followOffset_ = {a, 0.0, b};
      hoverHeight_ = d;
      return true;
    }
    if (head == "seek" && w.size() == 5 && ParseDouble(w[1], -500, 500, &a) &&
        ParseDouble(w[2], -500, 500, &b) && ParseDouble(w[3], 1, 3000, &d) &&
        ParseInt(w[4], 1, 1000000, &limit)) {
      // The closed-loop pilot to the pointer's target, until it hovers
      // within 8 m of it; then the hover over that point.
      pilot_ = Pilot::Seek;
      seek_ = {a, 0.0, b};
      hoverHeight_ = d;
      cruise_ = 0.0;
      holdPoint_ = follow_ = false;
      for (long long i = 0; i < limit; ++i) {
        const FlightModelOutput& o = SimFlightOutput();
        const double dx = gMission.pointerTarget.x + a - o.position.x;
        const double dz = gMission.pointerTarget.z + b - o.position.z;
        const double v2 = o.velocity.x * o.velocity.x + o.velocity.z * o.velocity.z;
        if (dx * dx + dz * dz < 64.0 && v2 < 1.0) {
          hold_ = {o.position.x + dx, 0.0, o.position.z + dz};
          holdPoint_ = true;
          pilot_ = Pilot::Hover;
          return true;
        }
        if (!Step()) return false;
      }
      return false;
    }
    if (head == "fly" && w.size() == 3 && ParseDouble(w[1], 0, 200, &a) &&
        ParseDouble(w[2], 0.5, 3000, &b)) {
      // Straight ahead at KNOTS over the ground, HEIGHT held.
      pilot_ = Pilot::Hover;
      holdPoint_ = follow_ = false;
      cruise_ = a * 0.514444;
      hoverHeight_ = b;
      return true;
    }
    if (head == "key" && (w.size() == 2 || w.size() == 3)) {
      int key = KeyCode(w[1]), mod = w.size() == 3 ? KeyCode(w[2]) : 0;
      if (key < 0 || mod < 0) return false;
      if (mod) gKeyTable[mod] = 1;
      gKeyTable[key] = 1;
      Step();
      gKeyTable[key] = 0;
      if (mod) gKeyTable[mod] = 0;
      Step();
      return true;
    }
    if ((head == "hold" || head == "release") && w.size() == 2) {
      int key = KeyCode(w[1]);
      if (key < 0) return false;
      gKeyTable[key] = head == "hold";
      return true;
    }
    if (head == "steps" && w.size() == 2 && ParseInt(w[1], 1, 1000000, &n)) {
      for (long long i = 0; i < n; ++i)
        if (!Step()) return false;
      return true;
    }
    if (head == "teleport" && w.size() == 5 && ParseDouble(w[2], -5000, 5000, &a) &&
        ParseDouble(w[3], -5000, 5000, &b) && ParseDouble(w[4], 1, 3000, &d)) {
      return Teleport(w[1], a, b, d);
    }
    if (head == "wait" && w.size() >= 3 && ParseInt(w.back(), 1, 1000000, &limit)) {
      auto until = [&](auto done) {
        for (long long i = 0; i < limit; ++i) {
          if (done()) return true;
          if (!Step()) return false;
        }
        return bool(done());
      };
      if (w[1] == "stage" && w.size() == 4 && ParseInt(w[2], 0, 6, &n))
        return until([&] { return gMission.stage == n; });
      if (w[1] == "landed" && w.size() == 3)
        return until([] { return SimHelicopter().landedState != 0; });
      if (w[1] == "airborne" && w.size() == 3)
        return until([] { return SimHelicopter().landedState == 0; });
      if (w[1] == "speech" && w.size() == 4 && ParseInt(w[2], 0, kSpeechIdCount - 1, &n))
        return until([&] { return !gCrewSpeech.isPending(SpeechId(n)); });
      if (w[1] == "rpm" && w.size() == 4 && ParseDouble(w[2], 0, 1000, &a))
        return until([&] { return SimFlightOutput().rotorRpm >= a; });
      if (w[1] == "knots" && w.size() == 4 && ParseDouble(w[2], 0, 300, &a))
        return until([&] { return SimFlightOutput().airspeed >= a; });
      if (w[1] == "cable" && w.size() == 4 && ParseDouble(w[2], 0, 100, &a))
        return until([&] { return gProcedureCableLength && gProcedureCableLength() >= a; });
      if (w[1] == "reeled" && w.size() == 4 && ParseDouble(w[2], 0, 100, &a))
        return until([&] { return gProcedureCableLength && gProcedureCableLength() <= a; });
      if (w[1] == "said" && w.size() == 4 && ParseInt(w[2], 0, kSpeechIdCount - 1, &n)) {
        const int before = gSaidCount[n];
        return until([&] { return gSaidCount[n] > before; });
      }
      if (w[1] == "hooked" && w.size() == 3)
        return until([] { return gMission.hoistCable && gMission.hoistCable->Load(); });
      if (w[1] == "near" && w.size() == 4 && ParseDouble(w[2], 0.5, 1000, &a))
        return until([&] {
          // Within METRES of the point the hover holds, in the ground plane.
          const Vec3 at = SimHelicopter().position;
          return holdPoint_ && std::hypot(hold_.x - at.x, hold_.z - at.z) <= a;
        });
      if (w[1] == "deck" && w.size() == 3)
        return until([] { return SimHelicopter().landedState == 2; });
      if (w[1] == "place" && w.size() == 6 && ParseInt(w[4], 0, kPlaceCapacity, &n)) {
        int place = w[2] == "heli" ? kHeliPlace : w[2] == "field" ? kFieldPlace : -1;
        const int32_t* count = nullptr;
        if (place >= 0 && w[3] == "victims") count = &gMission.places[place].victimCount;
        if (place >= 0 && w[3] == "cargo") count = &gMission.places[place].cargoCount;
        if (place >= 0 && w[3] == "helpers") count = &gMission.places[place].helperCount;
        if (!count) return false;
        return until([&] { return *count == n; });
      }
      return false;
    }
    if (head == "land" && w.size() == 2 && ParseInt(w[1], 1, 1000000, &limit)) {
      // Gear down first, in the hover: a start in the air has it up. One
      // step first, so the output is that of this placement.
      long long i = 1;
      pilot_ = Pilot::Hover;
      hoverHeight_ = Height();
      if (!Step()) return false;
      if (!GearDown()) {
        gKeyTable['G'] = 1;
        bool ok = Step();
        gKeyTable['G'] = 0;
        for (++i; ok && i < limit && !GearDown(); ++i) ok = Step();
        if (!ok || !GearDown()) return false;
      }
      // Down with the collective; on the ground the lever stays down.
      pilot_ = Pilot::Land;
      for (; i < limit; ++i) {
        if (SimHelicopter().landedState != 0) {
          // Down: the wheel brakes on, so it stands where it landed.
          if (!SimFlightOutput().wheelBrakes) {
            gKeyTable['B'] = 1;
            bool ok = Step();
            gKeyTable['B'] = 0;
            return ok && Step();
          }
          return true;
        }
        if (!Step()) return false;
      }
      return false;
    }
    if (head == "leave" && w.size() == 1) return Leave();
    if (head == "sas" && w.size() == 2 && ParseInt(w[1], 0, 1, &n)) {
      // The stability system kept on or off with its key (M), as the panel
      // shows it: an area switch turns it on again.
      wantSas_ = int(n);
      return Step() && Step();
    }
    if (head == "hoverhold" && w.size() == 2 && ParseInt(w[1], 0, 1, &n)) {
      // The hover hold kept on or off with its key (F12), as the panel
      // shows it: a realistic start in the air engages it.
      wantHoverHold_ = int(n);
      return Step() && Step();
    }
    if (head == "shot" && w.size() == 2 && w[1].find('/') == std::string::npos && w[1][0] != '.') {
      // One step as the pilot flies, and the game's own screenshot of its
      // frame in the shot folder. The step is taken without a folder too, so
      // a run that saves nothing flies the same flight.
      shotPath_ = gShotFolder.empty() ? std::string() : gShotFolder + "/" + w[1];
      shotSaved_ = false;
      const bool stepped = Step();
      const bool wanted = !shotPath_.empty();
      shotPath_.clear();
      if (!stepped) return false;
      if (wanted && !shotSaved_) {
        std::fprintf(stderr, "shot %s: no screenshot saved\n", w[1].c_str());
        return false;
      }
      Note("shot " + w[1]);
      return true;
    }
    if (head == "trace" && w.size() == 2 && ParseInt(w[1], 0, 1000000, &n)) {
      traceEvery_ = int(n);
      return true;
    }
    if (head == "where" && w.size() == 1) {
      Where();
      return true;
    }
    std::fprintf(stderr, "script line %d: unknown or malformed\n", c.line);
    return false;
  }

  // What a failing row needs to see: the pose against the mission.
  void Where() {
    {
      SimHelicopterPose p = SimHelicopter();
      char text[400];
      std::snprintf(text, sizeof text,
                    "where heli %.1f %.1f %.1f height %.1f landed %d area %d site area %d "
                    "door %.1f %.1f %.1f pointer %.1f %.1f %.1f speed %.1f %.1f %.1f "
                    "attitude %.2f %.2f %.2f",
                    p.position.x, p.position.y, p.position.z, Height(), p.landedState,
                    int(gCurrentAreaNumber), gMission.siteArea, gMission.doorPoint.x,
                    gMission.doorPoint.y, gMission.doorPoint.z, gMission.pointerTarget.x,
                    gMission.pointerTarget.y, gMission.pointerTarget.z, p.velocity.x,
                    p.velocity.y, p.velocity.z, p.angles.yaw, p.angles.pitch, p.angles.roll);
      std::string line = text;
      std::snprintf(text, sizeof text, " hook %.1f %.1f %.1f", gMission.hookPoint.x,
                    gMission.hookPoint.y, gMission.hookPoint.z);
      line += text;
      for (RescueTask* t = gMission.tasks; t; t = t->next)
        if (t->subject) {
          const Vec3& d = t->subject->position;
          std::snprintf(text, sizeof text, " subject %.1f %.1f %.1f", d.x, d.y, d.z);
          line += text;
          break;
        }
      // The deck a delivery goes to, when the mission has one.
      for (RescueTask* t = gMission.tasks; t; t = t->next)
        if (t->deliveryObject) {
          const Vec3& d = t->deliveryObject->position;
          std::snprintf(text, sizeof text, " deck %.1f %.1f %.1f", d.x, d.y, d.z);
          line += text;
          break;
        }
      // The first survivor in the field, and what he stands on.
      if (gMission.places[kFieldPlace].victimCount > 0) {
        const Person* v = gMission.places[kFieldPlace].victims[0].person;
        std::snprintf(text, sizeof text, " victim %.1f %.1f %.1f downwash %.1f", v->position.x,
                      v->position.y, v->position.z, v->health.downwashExposure);
        line += text;
        if (v->parent) {
          std::snprintf(text, sizeof text, " on %.1f %.1f %.1f", v->parent->position.x,
                        v->parent->position.y, v->parent->position.z);
          line += text;
        }
      }
      // The first crew member out, and what he is doing.
      if (gMission.places[kFieldPlace].helperCount > 0) {
        const Person* c = gMission.places[kFieldPlace].helpers[0];
        std::snprintf(text, sizeof text, " crew %.1f %.1f %.1f state %d", c->position.x,
                      c->position.y, c->position.z, int(c->state));
        line += text;
      }
      Note(line);
    }
  }

  // The phases' places: the site, the base or the drop-off of the running
  // mission, with an offset in metres, in a hover.
  bool Teleport(const std::string& where, double dx, double dz, double height) {
    Vec3 at;
    int area;
    if (where == "site") {
      at = gMission.site, area = gMission.siteArea;
    } else if (where == "base") {
      at = gMission.base, area = gMission.baseArea;
    } else if (where == "dropoff") {
      at = gMission.dropoff, area = gMission.dropoffArea;
    } else if (where == "deck") {
      // What the first delivery goes onto (the pontoon).
      RescueTask* t = gMission.tasks;
      while (t && !t->deliveryObject) t = t->next;
      if (!t) return false;
      at = t->deliveryObject->position, area = gMission.siteArea;
    } else if (where == "victim") {
      // The nearest survivor in the field; beside him, on what he is on.
      const MissionPlace& field = gMission.places[kFieldPlace];
      if (field.victimCount == 0) return false;
      const Person* v = field.victims[0].person;
      at = v->parent ? v->parent->position : v->position, area = gMission.siteArea;
    } else if (where == "task") {
      // The first open task's subject (the vessel to inspect, the wreck).
      const WorldObject* subject = OpenTaskSubject();
      if (!subject) return false;
      at = subject->position, area = gMission.siteArea;
    } else if (where == "hospital") {
      at = gMission.hospital, area = gMission.hospitalArea;
    } else {
      return false;
    }
    if (gAreaServer && gCurrentAreaNumber != area) gAreaServer->SelectArea(area);
    SimHelicopterPose p = SimHelicopter();
    gMissionStartHooks.placeHelicopter(script_.request.physicsMode, script_.request.crashes, 1,
                                       at.x + dx, at.z + dz, height, 100.0, kZeroVector,
                                       Angles{p.angles.yaw, 0.0, 0.0});
    Note("teleport " + where);
    holdPoint_ = true;
    follow_ = false;
    cruise_ = 0.0;
    hold_ = {at.x + dx, 0.0, at.z + dz};
    pilot_ = Pilot::Hover;
    hoverHeight_ = height;
    return true;
  }

  bool Leave() {
    gKeyTable[VK_ESCAPE] = 1;
    Step();
    gKeyTable[VK_ESCAPE] = 0;
    Step();
    int yes = YesKeyOf(gLanguageIndex);
    for (int i = 0; i < 30 && gRequested != GameState::Debriefing; ++i) {
      gKeyTable[yes] = 1;
      Step();
      gKeyTable[yes] = 0;
      Step();
    }
    return gRequested == GameState::Debriefing;
  }

  const WorldObject* Followed() const {
    if (!followVictim_) return OpenTaskSubject();
    const MissionPlace& field = gMission.places[kFieldPlace];
    return field.victimCount > 0 ? field.victims[0].person : nullptr;
  }

  static const WorldObject* OpenTaskSubject() {
    for (RescueTask* t = gMission.tasks; t; t = t->next)
      if (t->subject && t->kind != RescueTask::kDone) return t->subject;
    return nullptr;
  }

  static bool GearDown() {
    for (const FlightGearOutput& leg : SimFlightOutput().legs)
      if (!(leg.extension > 0.99)) return false;
    return true;
  }

  double Height() const {
    SimHelicopterPose p = SimHelicopter();
    return TerrainHeight(p.position.x, p.position.z) - p.position.y;
  }

  // The hover hold: the speed follows the way to the held point, the
  // attitude the speed, the stick the attitude, the collective the height.
  SimStickValues HoverStick(double wantHeight) {
    SimHelicopterPose p = SimHelicopter();
    double h = p.angles.yaw;
    double vx = p.velocity.x, vz = p.velocity.z;
    if (cruise_ > 0.0) {
      vx -= cruise_ * std::sin(h);
      vz -= cruise_ * std::cos(h);
    } else if (holdPoint_) {
      // Up to 3 m/s towards the point, slowing down over its last 10 m.
      vx -= holdDrift_.x + Limit(0.3 * (hold_.x - p.position.x), 3.0);
      vz -= holdDrift_.z + Limit(0.3 * (hold_.z - p.position.z), 3.0);
    }
    double forward = vx * std::sin(h) + vz * std::cos(h);
    double right = vx * std::cos(h) - vz * std::sin(h);
    SimStickValues s;
    s.collective = Lever(wantHeight, Height(), p.velocity.y);
    Tilt(&s, Limit(0.03 * forward, 0.25), Limit(-0.03 * right, 0.25), p.angles);
    return s;
  }

  bool Realistic() const { return script_.request.physicsMode != 0; }

  // The cyclic towards the wanted pitch and roll. The realistic stick moves
  // the attitude the stability system holds, so the attitude lags it: the
  // pilot eases off as the nose moves (its rate, seen on the horizon), or
  // it swings.
  // The stability system also eases its attitude back towards level, so a
  // held tilt needs a steady stick: the error summed up gives it, as a
  // pilot trims.
  void Tilt(SimStickValues* s, double pitch, double roll, const Angles& a) {
    if (Realistic()) {
      tiltTrim_.pitch = Limit(tiltTrim_.pitch + 0.5 * (pitch - a.pitch) / 30.0, 0.3);
      tiltTrim_.roll = Limit(tiltTrim_.roll + 0.5 * (roll - a.roll) / 30.0, 0.3);
      s->pitch = Limit(2.0 * (pitch - a.pitch) - 1.5 * attitudeRate_.pitch + tiltTrim_.pitch, 1.0);
      s->bank = Limit(2.0 * (roll - a.roll) - 1.5 * attitudeRate_.roll + tiltTrim_.roll, 1.0);
    } else {
      s->pitch = Limit(3.0 * (pitch - a.pitch), 1.0);
      s->bank = Limit(3.0 * (roll - a.roll), 1.0);
    }
  }

  // The collective towards HEIGHT (m) from the height and the sink rate
  // (m/s, down positive). The realistic lever flies a climb rate, a sink
  // of at most 2.5 m/s, so a descent does not end in the sea, and a climb
  // of up to 10 m/s, so rising ground is cleared.
  double Lever(double wantHeight, double height, double sink) const {
    if (Realistic()) {
      const double climb = std::fmax(-2.5, std::fmin(10.0, 0.5 * (wantHeight - height)));
      return Limit(0.3 * (climb + sink) + HeightTrim(), 0.8);
    }
    return Limit(0.1 * (wantHeight - height) + 0.15 * sink + HeightTrim(), 0.8);
  }

  // With realistic physics the lever holds the weight only off its middle:
  // the height error summed up (as a pilot trims) gives that part.
  double HeightTrim() const { return Realistic() ? 0.02 * heightSum_ : 0.0; }

  // The closed-loop pilot: only what a player sees, the flight instruments
  // (gFlightModelOutput) and the pointer (gMission.pointerTarget). Towards
  // the pointer, offset by seek_, at up to 55 m/s, slowing so that it can
  // stop (1.5 m/s^2), the nose along the way; HEIGHT over the radar ground.
  SimStickValues SeekStick() {
    const FlightModelOutput& o = SimFlightOutput();
    const double dx = gMission.pointerTarget.x + seek_.x - o.position.x;
    const double dz = gMission.pointerTarget.z + seek_.z - o.position.z;
    const double dist = std::sqrt(dx * dx + dz * dz);
    // The realistic helicopter takes longer to tilt: it plans a gentler stop.
    const bool realistic = Realistic();
    double want = realistic ? std::fmin(45.0, std::fmin(std::sqrt(1.6 * dist), 0.2 * dist))
                            : std::fmin(55.0, std::fmin(std::sqrt(3.0 * dist), 0.3 * dist));
    // Its rotor cannot hold the height and the speed at once: well below
    // the height it trades speed for a climb, as rising ground needs.
    const double low = hoverHeight_ - o.radarAltitude * 0.3048;
    if (realistic && low > 5.0) want = std::fmin(want, std::fmax(8.0, 45.0 - 2.0 * (low - 5.0)));
    const double wx = dist > 0.0 ? dx / dist * want : 0.0, wz = dist > 0.0 ? dz / dist * want : 0.0;
    const double h = o.attitude.yaw;
    const double vx = o.velocity.x - wx, vz = o.velocity.z - wz;
    const double forward = vx * std::sin(h) + vz * std::cos(h);
    const double right = vx * std::cos(h) - vz * std::sin(h);
    SimStickValues s;
    s.collective = Lever(hoverHeight_, o.radarAltitude * 0.3048, realistic ? -radarRate_ : o.velocity.y);
    if (realistic)
      Tilt(&s, Limit(0.05 * forward, 0.25), Limit(-0.05 * right, 0.25), o.attitude);
    else
      Tilt(&s, Limit(0.03 * forward, 0.3), Limit(-0.03 * right, 0.3), o.attitude);
    if (want > 8.0) {
      double error = std::atan2(wx, wz) - h;
      while (error > 3.14159265) error -= 6.2831853;
      while (error < -3.14159265) error += 6.2831853;
      s.pedal = Limit(2.0 * error, 1.0);
    }
    return s;
  }

  // One main-loop pass: poll, the pilot's stick, the step, one frame drawn,
  // 1/30 s of sound; then what changed goes to the transcript.
  bool Step() {
    if (gStep >= script_.stepLimit) {
      if (!limitNoted_) Note("step limit");
      limitNoted_ = true;
      return false;
    }
    if (wantSas_ >= 0) {
      const bool press = !sasPressed_ && (SimFlightOutput().sas != 0) != (wantSas_ != 0);
      gKeyTable['M'] = press;
      sasPressed_ = press;
    }
    if (wantHoverHold_ >= 0) {
      const bool press =
          !holdPressed_ && (SimFlightOutput().hoverHold != 0) != (wantHoverHold_ != 0);
      gKeyTable[VK_F12] = press;
      holdPressed_ = press;
    }
    PollInput();
    if (!follow_) {
      holdDrift_ = kZeroVector;
    } else if (const WorldObject* subject = Followed()) {
      // The point moves with what is followed: its drift is matched, as a
      // pilot keeps station beside a swimmer.
      const Vec3 at = {subject->position.x + followOffset_.x, 0.0, subject->position.z + followOffset_.z};
      holdDrift_ = followStarted_ ? Vec3{Limit((at.x - hold_.x) * 30.0, 3.0), 0.0, Limit((at.z - hold_.z) * 30.0, 3.0)}
                                  : kZeroVector;
      hold_ = at;
      followStarted_ = true;
    }
    SimStickValues s = stick_;
    {
      // How fast the attitude moves, from the last two outputs.
      const Angles& a = SimFlightOutput().attitude;
      attitudeRate_ = {0.0, (a.pitch - lastAttitude_.pitch) * 30.0, (a.roll - lastAttitude_.roll) * 30.0};
      lastAttitude_ = a;
      // And the radar altimeter's: rising ground shows as a sink.
      const double radar = SimFlightOutput().radarAltitude * 0.3048;
      radarRate_ = Limit((radar - lastRadar_) * 30.0, 30.0);
      lastRadar_ = radar;
    }
    if (pilot_ == Pilot::Hover || pilot_ == Pilot::Seek) {
      const double h = pilot_ == Pilot::Seek ? SimFlightOutput().radarAltitude * 0.3048 : Height();
      // A climb or descent to a new height is flown, not trimmed for.
      const double error = Limit(hoverHeight_ - h, 2.0);
      heightSum_ = Limit(heightSum_ + error / 30.0, 20.0);
    }
    if (pilot_ == Pilot::Hover) s = HoverStick(hoverHeight_);
    if (pilot_ == Pilot::Seek) s = SeekStick();
    if (pilot_ == Pilot::Land) {
      // Gently down; once a wheel touches, the lever fully down and the
      // cyclic centred, as on a deck that the stick would tip over.
      s = HoverStick(-3.0);
      // The sink rate eases from 3 m/s to 0.5 m/s over the last metres; a
      // deck stands above the terrain, so the radar height counts too.
      double above = std::fmin(Height(), SimFlightOutput().radarAltitude * 0.3048) - 2.3;
      double sink = std::fmax(0.5, std::fmin(3.0, 0.4 * above));
      double vy = SimHelicopter().velocity.y;
      s.collective = Limit(-0.1 * sink + 0.2 * (vy - sink), 0.5);
      for (const FlightGearOutput& leg : SimFlightOutput().legs)
        if (leg.compression > 0.0005) s = {-1.0, 0.0, 0.0, 0.0};
    }
    gCrewKeyStates[kCrewCollective].value = s.collective;
    gCrewKeyStates[kCrewPedal].value = s.pedal;
    gCrewKeyStates[kCrewCyclicPitch].value = s.pitch;
    gCrewKeyStates[kCrewCyclicBank].value = s.bank;
    if (gWindowMode && !windowDrawing_) return false;
    // The render thread serves a screenshot request with the next frame it
    // draws: this step's.
    std::string dump;
    if (gWindowMode && !shotPath_.empty()) {
      dump = NextScreenshotName();
      gScreenshotRequest.store(1);
    }
    const FrameSlot* latest = gLatestFrameSlot.load();
    const uint64_t publishedBefore = latest ? latest->published : 0;
    const int drawnBefore = gRenderFrameCount.load();
    const auto stepStart = std::chrono::steady_clock::now();
    SimCallback(1.0 / 30.0);
    // The main loop's own pass work after the step.
    gAudioMixer.Update(1.0 / 30.0);
    const auto stepEnd = std::chrono::steady_clock::now();
    ++gStep;
    if (gWindowMode) {
      latest = gLatestFrameSlot.load();
      if (latest && latest->published != publishedBefore && !AwaitFrame(drawnBefore)) {
        Note("frame not drawn");
        windowDrawing_ = false;
        return false;
      }
      if (!dump.empty()) shotSaved_ = gScreenshotRequest.load() == 0 && MoveDump(dump, shotPath_);
      gScreenshotRequest.store(0);
    } else if (FrameSlot* slot = TakeFrameSlotForDrawing()) {
      BeginRenderFrame();
      RenderCallback(0, 0, slot->buffer);
      // Where the render thread takes its screenshot: before the frame's end.
      if (!shotPath_.empty()) {
        SetFullViewport();
        shotSaved_ = SaveScreenshot(shotPath_.c_str()) == 1;
      }
      EndRenderFrame();
      gRenderFrameCount.fetch_add(1);
      FinishDrawnSlot(slot);
    }
    if (gTiming) {
      const auto frameEnd = std::chrono::steady_clock::now();
      gStepTimes.push_back(std::chrono::duration<double, std::micro>(stepEnd - stepStart).count());
      gFrameTimes.push_back(std::chrono::duration<double, std::micro>(frameEnd - stepEnd).count());
    }
    AdvanceAudioOutput(44100 / 30);
    Watch();
    if (traceEvery_ > 0 && gStep % traceEvery_ == 0) Where();
    SimHelicopterPose p = SimHelicopter();
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z)) {
      Note("helicopter position not finite");
      return false;
    }
    return true;
  }

  // Until the render thread has drawn the packet just published (and
  // served a screenshot request with it), the window's messages handled as
  // the main loop handles them. The bound only guards against a hang.
  static bool AwaitFrame(int drawnBefore) {
    for (uint32_t start = GetTickCount(); gRenderFrameCount.load() == drawnBefore;) {
      PumpMessages();
      if (GetTickCount() - start > 120000u) return false;
      SleepMs(1);
    }
    return true;
  }

  // A close of the window is not a quit here: the script decides the end.
  static void PumpMessages() {
    WindowMessage msg;
    while (PeekMessage(msg, false)) {
      if (!GetMessage(msg)) return;
      if (msg.message != WM_CLOSE) DispatchMessage(msg);
    }
  }

  // The render thread's dump file (in the installation) moved to PATH.
  static bool MoveDump(const std::string& dump, const std::string& path) {
    std::error_code e;
    std::filesystem::rename(dump, path, e);
    if (!e) return true;
    // Another file system: copied, then removed.
    e.clear();
    std::filesystem::copy_file(dump, path, std::filesystem::copy_options::overwrite_existing, e);
    if (e) return false;
    std::filesystem::remove(dump, e);
    return true;
  }

  void Watch() {
    if (gMission.stage != stage_) {
      stage_ = gMission.stage;
      Note(std::string("stage ") + std::to_string(stage_) + " " +
           (stage_ >= 0 && stage_ <= 6 ? kStageNames[stage_] : "?"));
    }
    for (; consoleTail_ != gMessageConsole.tail; consoleTail_ = (consoleTail_ + 1) % kConsoleSlots)
      Note(std::string("console \"") + gMessageConsole.lines[consoleTail_] + "\"");
    for (; errors_ < gProcedureErrors.count; ++errors_) {
      int kind = gProcedureErrors.kinds[errors_];
      Note("error " + std::to_string(kind) + " \"" + gProcedureErrors.ReportedText(errors_) + "\"");
    }
    if (gRequested == GameState::Debriefing && !debriefNoted_) {
      debriefNoted_ = true;
      Note("debriefing");
    }
  }

  static void PrintResult(const MissionResult& r) {
    std::printf("result outcome %d\n", r.outcome);
    std::printf("result objectives %d/%d\n", r.objectivesAchieved, r.objectivesTotal);
    std::printf("result points outcome %d goals %d time %d damage %d errors %d score %d\n",
                r.outcomePoints, r.goalsPoints, r.timePoints, r.damagePoints, r.errorPoints,
                r.score);
    std::printf("result outcome-text \"%s\"\n", r.outcomeText);
    std::printf("result goals-text \"%s\"\n", r.goalsText);
    std::printf("result damage-text \"%s\"\n", r.damageText);
    for (int i = 0; i < r.errorCount && i < 6; ++i)
      std::printf("result error \"%s\"\n", r.errorTexts[i]);
    std::printf("result pilot-killed %d\n", r.pilotKilled);
    std::printf("result mission-time %.2f flight-time %.2f\n", r.missionTime, r.flightTime);
    const ConfigBlock* config = gSimulationServices.config();
    int index = gFlightFlags.missionIndex;
    bool done = config && index >= 0 && index < kMissionCapacity && config->missionDone[index];
    std::printf("result mission-done %d\n", done ? 1 : 0);
  }

  const Script& script_;
  Pilot pilot_ = Pilot::Hover;
  double hoverHeight_ = 40.0;
  SimStickValues stick_;
  // The point the hover and the landing hold over, once a teleport set it.
  int traceEvery_ = 0;
  int wantSas_ = -1;  // the stability system kept off (0) or on (1); -1 left alone
  bool sasPressed_ = false;
  double heightSum_ = 0.0;  // m s, the height error summed for the trim
  Angles lastAttitude_ = {0.0, 0.0, 0.0};
  Angles attitudeRate_ = {0.0, 0.0, 0.0};  // rad/s; the heading's is not kept
  double lastRadar_ = 0.0, radarRate_ = 0.0;  // m, m/s
  Angles tiltTrim_ = {0.0, 0.0, 0.0};  // the cyclic's steady part, realistic physics
  int wantHoverHold_ = -1;  // the same for the hover hold
  bool holdPressed_ = false;
  double cruise_ = 0.0;  // m/s ahead; 0 hovers
  Vec3 seek_ = kZeroVector;  // the closed-loop pilot's offset from the pointer
  bool holdPoint_ = false;
  bool follow_ = false;
  bool followVictim_ = false;
  Vec3 followOffset_ = kZeroVector;
  bool followStarted_ = false;   // hold_ is already the followed point
  Vec3 holdDrift_ = kZeroVector;  // m/s, the followed point's own speed
  Vec3 hold_ = kZeroVector;
  int stage_ = -1;
  int consoleTail_ = 0;
  int errors_ = 0;
  bool limitNoted_ = false;
  bool debriefNoted_ = false;
  std::string shotPath_;  // the picture this step's frame goes to; empty: none
  bool shotSaved_ = false;
  bool windowDrawing_ = true;  // false once the render thread missed a frame
};

CrewSpeech gDefaultSpeech;

std::string SpeechName(SpeechId id) {
  if (int(id) >= 0 && int(id) < kSpeechIdCount) ++gSaidCount[int(id)];
  return std::to_string(int(id));
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int arg = 1;
  int width = 320, height = 240;
  for (;;) {
    if (arg + 1 < argc && std::strcmp(argv[arg], "--dir") == 0) {
      dir = argv[arg + 1];
      arg += 2;
    } else if (arg < argc && std::strcmp(argv[arg], "--time") == 0) {
      gTiming = true;
      ++arg;
    } else if (arg < argc && std::strcmp(argv[arg], "--window") == 0) {
      gWindowMode = true;
      ++arg;
    } else if (arg + 1 < argc && std::strcmp(argv[arg], "--shots") == 0 && argv[arg + 1][0]) {
      gShotFolder = argv[arg + 1];
      arg += 2;
    } else if (arg + 1 < argc && std::strcmp(argv[arg], "--size") == 0 &&
               std::sscanf(argv[arg + 1], "%dx%d", &width, &height) == 2 && width >= 64 &&
               height >= 48 && width <= 4096 && height <= 4096) {
      arg += 2;
    } else {
      break;
    }
  }
  long long index;
  if (argc - arg != 2 || !ParseInt(argv[arg], 0, 1000000, &index)) {
    std::fprintf(stderr,
                 "usage: kvl2-mission [--dir FOLDER] [--time] [--size WxH] [--window] "
                 "[--shots FOLDER] MISSION-INDEX SCRIPT\n");
    return 1;
  }
  Script script;
  std::string scriptPath = argv[arg + 1];
  if (!ReadScript(scriptPath.c_str(), &script)) return 1;
  script.request.missionIndex = int32_t(index);

  bool ownDir = dir.empty();
  if (ownDir) {
    char temp[] = "/tmp/kvl2-mission.XXXXXX";
    if (!::mkdtemp(temp)) {
      std::fprintf(stderr, "no temporary folder\n");
      return 1;
    }
    dir = temp;
  }
  std::error_code here;
  gStartFolder = std::filesystem::current_path(here).string();
  if (!gShotFolder.empty()) {
    // Taken from the folder the runner was started in; made when missing.
    if (gShotFolder[0] != '/') gShotFolder = gStartFolder + "/" + gShotFolder;
    std::filesystem::create_directories(gShotFolder, here);
    if (!std::filesystem::is_directory(gShotFolder)) {
      std::fprintf(stderr, "no shot folder %s\n", gShotFolder.c_str());
      return 1;
    }
  }
  std::string error;
  if (::chdir(dir.c_str()) != 0 || !GenerateDemoInstallation(".", error)) {
    std::fprintf(stderr, "no demo installation in %s: %s\n", dir.c_str(), error.c_str());
    return 1;
  }
  OpenLog("dat\\kvl2.log", "Log created....");
  gLanguageIndex = 0;
  if (!gLanguage.Load("dat\\language.ini")) {
    std::fprintf(stderr, "Error loading language file\n");
    return 1;
  }
  // Game time only: the sound device moves on by each step's 1/30 s.
  SetAudioOutputMode(AudioOutputMode::Manual);
  std::unique_ptr<MemoryBackBuffer> surfaces;
  if (gWindowMode) {
    // The game's window and display at its flight size, as start-up opens
    // them: a real window under X, the headless one without a display.
    ReadStartupSettings();
    if (!OpenGameDisplay()) {
      std::fprintf(stderr, "no window or display mode %dx%dx%d\n", gStartupSettings.width,
                   gStartupSettings.height, gStartupSettings.bpp);
      return 1;
    }
  } else {
    surfaces = std::make_unique<MemoryBackBuffer>(width, height);
    RenderDeviceOptions options;
    options.bandThreads = 1;
    if (!InitRenderer(surfaces.get(), width, height, 32, options)) {
      std::fprintf(stderr, "Init of renderer failed\n");
      return 1;
    }
  }
  BindSimulationServices();
  // The runner is the main loop: it takes the state requests itself.
  gSimulationServices.requestState = [](GameState s) { gRequested = s; };
  if (!InitSimulation(nullptr, "", 0)) {
    std::fprintf(stderr, "Init of simulation failed\n");
    return 1;
  }
  if (!InitRenderSide(nullptr, "", 0)) {
    std::fprintf(stderr, "Init of render side failed\n");
    return 1;
  }
  gDefaultSpeech = gCrewSpeech;
  gCrewSpeech.say = [](SpeechId id) {
    Note("say " + SpeechName(id));
    gDefaultSpeech.say(id);
  };
  gCrewSpeech.enqueue = [](SpeechId id) {
    Note("queue " + SpeechName(id));
    gDefaultSpeech.enqueue(id);
  };
  gCrewSpeech.sayNow = [](SpeechId id) {
    Note("say-now " + SpeechName(id));
    gDefaultSpeech.sayNow(id);
  };

  // The way into a flight: the seeded preparation, then the start with its
  // ten tries, each reseeded with the try mixed in.
  SRand(script.seed);
  MissionRequest request = script.request;
  MissionDefinition* mission = PrepareMission(&request);
  if (!mission) {
    std::fprintf(stderr, "Error loading mission.... sorry\n");
    return 1;
  }
  SetMissionSeed(mission, script.seed);
  bool started = false;
  for (int attempt = 0; attempt < 10 && !started; ++attempt) {
    started = StartMission(request, mission) != 0;
    if (!started) SetMissionSeed(mission, script.seed + 7919u * (attempt + 1));
  }
  if (!started) {
    std::fprintf(stderr, "the mission did not start\n");
    return 1;
  }
  std::printf("mission %d \"%s\" seed %u\n", request.missionIndex, mission->title, script.seed);
  // Where the seed put the mission: its site and its first task's subject.
  std::printf("site %.1f %.1f area %d\n", gMission.site.x, gMission.site.z, gMission.siteArea);
  for (RescueTask* t = gMission.tasks; t; t = t->next)
    if (t->subject) {
      std::printf("subject %.1f %.1f\n", t->subject->position.x, t->subject->position.z);
      break;
    }
  // The script is a stick: values as given, not smoothed key presses.
  for (int id = kCrewCollective; id <= kCrewCyclicBank; ++id)
    gCrewKeys->bindings[id].kind = InputBindingKind::Empty;
  gPilotControls.collectiveFromKeys = gPilotControls.pedalFromKeys = 0;
  gPilotControls.pitchFromKeys = gPilotControls.bankFromKeys = 0;

  if (gWindowMode && !StartGameRenderThread()) {
    std::fprintf(stderr, "Couldn't start new thread\n");
    return 1;
  }
  Runner runner(script);
  int status = runner.Run();
  PrintTimes("step", gStepTimes);
  PrintTimes("frame", gFrameTimes);
  if (gWindowMode) StopGameRenderThread();
  ReleaseRenderer();
  if (gWindowMode) {
    ReleaseDisplayObjects();
    delete gAppWindow;
  }
  ShutdownAudioOutput();
  if (ownDir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return status;
}
