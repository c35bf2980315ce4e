/*
 * Loads the panel's lever meshes, textures and warning sound, then records the whole panel as
 * quads in the helicopter's frame, as screen sprites, or as both. DrawCockpit reads the flight
 * output and the gauge values, places each instrument with PanelFrame::At and stacks its layers
 * along the panel normal. The 3D parts depend on flying and the 2D parts on show2dInstruments,
 * tested separately. InitCockpit has to run first, since it fills the gauge records and textures.
 * Lever positions and the warning voice live in cockpit and carry over from step to step.
 */
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundList.h"
#include "heli/camera/Camera.h"
#include "heli/cockpit/Cockpit.h"
#include "heli/flight/FlightModel.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kInstrumentSize = 0.17;
// s / 2 x sqrt 2 - 0.001: the ball just fills the face when turned.
const double kAdiBallSize = kInstrumentSize * 0.5 * std::sqrt(2.0) - 0.001;

// Instrument centres in the helicopter frame; PanelFrame::At rotates them and adds the
// helicopter's position.
constexpr Vec3 kAdiPosition = {0.5217, 0.8623, 2.7042};
constexpr Vec3 kHsvdPosition = {0.5217, 1.0375, 2.6733};
constexpr Vec3 kMasterWarningPosition = {0.4721, 0.7679, 2.7174};
constexpr Vec3 kGearWarningPosition = {0.53, 0.7679, 2.7174};
constexpr Vec3 kTorquePosition = {0.3322, 0.974, 2.6819};
constexpr Vec3 kGearIndicatorPosition = {0.396, 1.0834, 2.6648};
constexpr Vec3 kGearLeverPosition = {0.3345, 1.0814, 2.6752};
constexpr Vec3 kEngineLeverPosition = {0.004, 0.2534, 2.4};

// Steps of 0.001 or 0.002 along the normal separate the layers of an instrument, which would
// otherwise lie in one plane and compete in depth.
Vec3 Push(const Vec3& c, const Vec3& n, double k) {
  return {c.x + n.x * k, c.y + n.y * k, c.z + n.z * k};
}

// A missing mesh is logged and comes back null; QueueLever then records nothing for that lever.
Mesh* LoadCockpitMesh(const char* name) {
  Mesh* mesh = LoadMesh(name);
  if (!mesh) LogWith("Unable to load cockpit mesh %s", name);
  return mesh;
}

// Uses the full texture width, u from 0 to 1. Callers give the upper layers of an instrument
// smaller depths, such as 0.185 for a dial and 0.18 for its needle.
void Sprite(TextureRecord* t, double x, double y, double w, double h, double rot, double level,
            uint32_t pass, double v0, double vs, double depth) {
  QueueScreenSprite(t, x, y, w, h, rot, 0, level, pass, 0.0, 1.0, v0, vs, depth);
}
}  // namespace

// The camera owns the three lever meshes. One that failed to load is null, which delete ignores.
Camera::~Camera() {
  delete cockpit.gearLever;
  delete cockpit.engineLever;
  delete cockpit.brakeLever;
}

void Camera::InitCockpit() {
  cockpit.gearLever = LoadCockpitMesh("gearlev.bsp");
  cockpit.engineLever = LoadCockpitMesh("helengh.bsp");
  cockpit.brakeLever = LoadCockpitMesh("clever.bsp");
  gaugeCount = kCockpitGaugeCount;
  InitCockpitGauges(gauges);
  // The row order must match the gauge records: DrawCockpit reads gauges[0] as the radar altitude
  // and gauges[1] as the altitude shown on the drums.
  static const char* const kGaugeTextures[kCockpitGaugeCount][2] = {
      {"r_alt_back", "r_alt_needle"},
      {"alt_back", "alt_needle"},
      {"vertv_back", "vertv_needle"},
      {"airs_back", "airs_needle"},
  };
  for (int i = 0; i < kCockpitGaugeCount; ++i) {
    gauges[i].back = FindTexture(kGaugeTextures[i][0]);
    gauges[i].needle = FindTexture(kGaugeTextures[i][1]);
  }
  ResolveCockpitTextures(&cockpit.textures);
  cockpit.masterWarningSound = FindSound("master_warning");
}

void Camera::DrawCockpit() {
  // Used when there is no helicopter or it has no output, so the code below can read out without
  // null checks.
  static const FlightModelOutput kNoOutput = {};
  const FlightModelOutput& out =
      helicopter && helicopter->output ? *helicopter->output : kNoOutput;
  const CockpitTextures& t = cockpit.textures;
  const double W = displayWidth_, H = displayHeight_;
  const bool twoD = show2dInstruments != 0, threeD = flying != 0;
  const Vec3 heliPos = helicopter ? helicopter->position : kZeroVector;
  const Angles heliAngles = helicopter ? helicopter->angles : Angles{0, 0, 0};
  const PanelFrame f = MakePanelFrame(heliPos, heliAngles);
  const Vec3 X = helicopter ? helicopter->right : f.x;
  const Vec3 Y = helicopter ? helicopter->down : f.y;
  const Vec3 Z = helicopter ? helicopter->forward : f.z;
  const double s = kInstrumentSize;

  // Needle gauges.
  const double w = 0.15 * W, x0 = 0.2 * W;
  // The 2D dials fill the strip from 0.2 W to 0.8 W. At 640 by 480, w is 96 and x0 is 128, so the
  // centres lie at x 176, 272, 368 and 464, all at y 432.
  for (int i = 0; i < kCockpitGaugeCount; ++i) {
    const CockpitGauge& g = gauges[i];
    double angle = NeedleAngle(g, g.value);
    if (twoD) {
      double gx = x0 + (i + 0.5) * w, gy = H - 0.5 * w;
      Sprite(g.back, gx, gy, w, w, 0.0, 1.0, 0, 0.0, 1.0, 0.185);
      // The sprite takes the needle angle half a turn on from the 3D quad's. The needle is
      // recorded twice, with pass 3 and then with pass 0 at a smaller depth.
      Sprite(g.needle, gx, gy, 1.1 * w, 1.1 * w, angle + kPi, 1.0, 3, 0.0, 1.0, 0.18);
      Sprite(g.needle, gx, gy, 1.1 * w, 1.1 * w, angle + kPi, 1.0, 0, 0.0, 1.0, 0.1775);
    }
    if (threeD) {
      Vec3 c = f.At(g.panelPosition);
      QueueQuad(g.back, &c, &f.n, &f.u, g.backWidth, g.backHeight, 0.0, 0, 1.0, 0);
      c = Push(c, f.n, 0.001);
      QueueQuad(g.needle, &c, &f.n, &f.u, g.needleSize, g.needleSize, angle, 2, 1.0, 0);
      // The night light covers the whole dial at level 0.4, one step further out than the needle.
      if (step.nightLights) {
        c = Push(c, f.n, 0.001);
        QueueQuad(t.altLight, &c, &f.n, &f.u, g.backWidth, g.backHeight, 0.0, 0, 0.4, 3);
      }
    }
  }

  // Altimeter drums.
  const double altitude = gauges[1].value;
  const double gw = gauges[1].backWidth;
  const double k = W / 640.0;
  // Truncated so that the thousands drum rests on a whole digit while the other one rolls. An
  // altitude of 12345 gives 12 here and 123.45 for the hundreds drum.
  const double thousands = std::trunc(altitude / 1000.0);
  const Vec3 altPos = gauges[1].panelPosition;
  if (threeD) {
    // Drum offsets and sizes are fractions of the dial width, so they follow the dial if its size
    // changes.
    Vec3 c = f.At({altPos.x - 0.109375 * gw, altPos.y, altPos.z - 0.002});
    QueueDrumDigitQuad(altitude / 100.0, &c, &f.n, &f.u, 0.0546875 * gw, 0.2109375 * gw, t.tal,
                       0.0625, 0.0703125, 2.5);
    c = f.At({altPos.x - 0.19921875 * gw, altPos.y - 0.015625 * gw, altPos.z - 0.002});
    QueueDrumDigitQuad(thousands, &c, &f.n, &f.u, 0.078125 * gw, 0.1171875 * gw, t.tal, 0.0625,
                       0.0703125, 1.0);
  }
  if (twoD) {
    // Pixel offsets for a 640-wide display, scaled by k. There the drum lies at x 261.9, about 10
    // left of the dial centre at 272, which agrees with the 3D offset of 0.109375 dial widths.
    QueueDrumDigitSprite(altitude / 100.0, x0 + 133.9 * k, H - 47 * k, 5 * k, 20 * k, t.tal,
                         0.0625, 0.0703125, 2.5);
    QueueDrumDigitSprite(thousands, x0 + 125.2 * k, H - 49.5 * k, 6 * k, 11 * k, t.tal, 0.0625,
                         0.0703125, 1.0);
  }

  // Tapes.
  if (threeD) {
    Vec3 c = f.At(kTorquePosition);
    DrawTorqueGauge(t, out, &c, &f.n, &f.u, &X);
    // Each tape plate is 0.07 wide, so this shift sets the two edge to edge.
    c = f.At({kTorquePosition.x + 0.07, kTorquePosition.y, kTorquePosition.z});
    DrawRotorSpeedGauge(t, out, &c, &f.n, &f.u, &X);
  }

  // Attitude indicator.
  const double roll = AdiRoll(X, Y);
  // The ball shows half the texture's height. With the scroll in 0..0.5 the window of 0.5 stays
  // inside the texture.
  const double scroll = AdiPitchScroll(Z);
  const double radarAltitude = gauges[0].value;
  // Drives the radar altitude bar: it closes in and brightens as the ground nears. At 100, d is
  // 0.5, so the 3D bar sits 0.0245 below centre at level 0.5; from 200 up it is not recorded.
  double d = 0.005 * radarAltitude;
  // The negated test also turns a NaN into 0, which a plain d < 0 would let through.
  if (!(d > 0.0)) d = 0.0;
  const bool twoDAdi = twoD && !step.consoleShowing;
  {
    Vec3 c = f.At(kAdiPosition);
    if (threeD) {
      QueueTexturedQuad(t.gyroLand, &c, &f.n, &f.u, kAdiBallSize, kAdiBallSize, roll, 0, 1.0, 0.0,
                        1.0, scroll, 0.5, 0);
      c = Push(c, f.n, 0.002);
      QueueQuad(t.adiAlpha, &c, &f.n, &f.u, s, s, 0.0, 0, 1.0, 2);
      c = Push(c, f.n, 0.002);
      QueueQuad(t.adiFront, &c, &f.n, &f.u, s, s, 0.0, 0, 1.0, 0);
      // Leaves c 0.006 out from the ball, where the bar below is placed in front of the face.
      c = Push(c, f.n, 0.002);
    }
    const double ax = W - 0.1 * W, ay = H - 0.1 * W;
    if (twoDAdi) {
      double ball = 0.1 * W * std::sqrt(2.0) - 0.001;
      QueueScreenSprite(t.gyroLand, ax, ay, ball, ball, roll, 0, 1.0, 0, 0.0, 1.0, scroll, 0.5,
                        0.185);
      Sprite(t.adiAlpha, ax, ay, 0.2 * W, 0.2 * W, 0.0, 1.0, 2, 0.0, 1.0, 0.1825);
      Sprite(t.adiFront, ax, ay, 0.2 * W, 0.2 * W, 0.0, 1.0, 0, 0.0, 1.0, 0.18);
    }
    if (d < 1.0) {
      if (threeD) {
        Vec3 bar = Push(c, Y, 0.035 * d + 0.007);
        QueueTexturedQuad(t.gyroFront2, &bar, &f.n, &f.u, 0.1640625 * s, 0.0390625 * s, 0.0, 0,
                          1.0 - d, 0.0, 0.65625, 0.0, 0.15625, 1);
      }
      if (twoDAdi)
        QueueScreenSprite(t.gyroFront2, ax, ay + 0.05 * W * (d + 0.15), 0.1640625 * 0.2 * W,
                          0.0390625 * 0.2 * W, 0.0, 0, 1.0 - d, 1, 0.0, 0.65625, 0.0, 0.15625,
                          0.1775);
    }
  }

  // HSVD.
  {
    Vec3 c = f.At(kHsvdPosition);
    if (threeD) QueueQuad(t.computerBack, &c, &f.n, &f.u, 0.9 * s, 0.82 * s, 0.0, 0, 1.0, 0);
    // The HSVD contents go between the back plate and the front frame, 0.002 from each.
    c = Push(c, f.n, 0.002);
    HsvdInputs in;
    in.yaw = heliAngles.yaw;
    in.forward = Z;
    in.indicatedAirspeed = out.airspeed;
    in.groundSpeed = out.groundSpeed;
    in.width = W;
    in.height = H;
    DrawHsvd(t, in, &c, &f.n, &f.u, &X, 0.9 * s, twoD, threeD);
    c = Push(c, f.n, 0.002);
    if (threeD) QueueQuad(t.computer, &c, &f.n, &f.u, s, s, 0.0, 0, 1.0, 0);
  }

  // Master warning.
  {
    Vec3 c = f.At(kMasterWarningPosition);
    // The lamp is 0.05 W high, so this centre rests it on top of the gauge strip. At 640 by 480 it
    // lies at x 160, y 368.
    const double lx = x0 + 0.05 * W, ly = H - 0.15 * W - 0.025 * W;
    if (!out.masterWarning) {
      if (threeD)
        QueueTexturedQuad(t.lightsOff, &c, &f.n, &f.u, 0.035, 0.018, 0.0, 0, 1.0, 0.0, 1.0,
                          0.015625, 0.40625, 0);
      if (twoD) Sprite(t.lightsOff, lx, ly, 0.1 * W, 0.05 * W, 0.0, 1.0, 0, 0.0, 0.421875, 0.185);
      // The handle is cleared after the stop, so the next warning starts a new voice.
      if (cockpit.masterWarningVoice != kNoVoice)
        gAudioMixer.effects.Stop(cockpit.masterWarningVoice);
      cockpit.masterWarningVoice = kNoVoice;
    } else {
      c = Push(c, f.n, 0.002);
      if (threeD)
        QueueTexturedQuad(t.lightsOn, &c, &f.n, &f.u, 0.035, 0.018, 0.0, 0, 1.0, 0.0, 1.0,
                          0.015625, 0.4375, 0);
      if (twoD) Sprite(t.lightsOn, lx, ly, 0.1 * W, 0.05 * W, 0.0, 1.0, 0, 0.0, 0.4375, 0.185);
      // A wreck stays silent: Render stopped the sound and it is not restarted.
      if (cockpit.masterWarningVoice == kNoVoice) {
        // kNoVoice means nothing is playing, so the sound starts once per warning and later steps
        // only refresh its parameters. If Play itself returns kNoVoice, the next step tries again.
        if (flying)
          cockpit.masterWarningVoice = gAudioMixer.effects.Play(cockpit.masterWarningSound, 0.5,
                                                                1.0, nullptr, nullptr);
      } else {
        gAudioMixer.effects.SetParams(cockpit.masterWarningVoice, 0.5, 1.0, nullptr, nullptr);
      }
    }
  }

  // Gear indicator and levers.
  if (threeD) {
    Vec3 c = f.At(kGearIndicatorPosition);
    DrawGearIndicator(t, out, &c, &f.n, &f.u, &X);
    c = f.At(kGearLeverPosition);
    // The Place calls also advance the levers by one step. A second DrawCockpit in the same step
    // would move them at double speed, and with flying at 0 they are not advanced here.
    PlaceGearLever(&cockpit, out, &f.m, &c);
    c = f.At(kEngineLeverPosition);
    PlaceEngineLevers(&cockpit, out, &f.m, &c, &X);
  }

  // Gear warning.
  {
    Vec3 c = f.At(kGearWarningPosition);
    const bool on = GearWarningOn(out);
    // Shares the master warning's two textures but takes their lower part: both windows end at v =
    // 1, as 0.546875 + 0.453125 and 0.53125 + 0.46875.
    TextureRecord* tex = on ? t.lightsOn : t.lightsOff;
    const double v0 = on ? 0.546875 : 0.53125, vs = on ? 0.453125 : 0.46875;
    if (threeD)
      QueueTexturedQuad(tex, &c, &f.n, &f.u, 0.035, 0.018, 0.0, 0, 1.0, 0.0, 1.0, v0, vs, 0);
    // Mirrors the master warning lamp about the middle of the screen: x 480 against 160 at a width
    // of 640.
    if (twoD)
      Sprite(tex, W - x0 - 0.05 * W, H - 0.15 * W - 0.025 * W, 0.1 * W, 0.05 * W, 0.0, 1.0, 0, v0,
             vs, 0.185);
  }
}
