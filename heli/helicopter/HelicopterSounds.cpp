// The engine and rotor sound mix, the sliding door and the landing-gear
// animation with their sounds and call-outs.
#include <cmath>

#include "engine/math/Geometry.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundList.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/helicopter/HelicopterServices.h"

// The lambdas capture nothing, which lets them convert to the struct's plain function pointers;
// they fill its fields in declaration order.
HelicopterSoundOutput DefaultHelicopterSound() {
  return {
      [](const char* name, double volume, double pitch, const Vec3* position,
         const Vec3* velocity) {
        return gAudioMixer.effects.Play(FindSound(name), volume, pitch, position, velocity);
      },
      [](VoiceHandle voice, double volume, double pitch, const Vec3* position,
         const Vec3* velocity) {
        gAudioMixer.effects.SetParams(voice, volume, pitch, position, velocity);
      },
      [](VoiceHandle voice) { gAudioMixer.effects.Stop(voice); },
      [](VoiceHandle voice) { return IsVoiceAlive(voice); },
      [](VoiceHandle voice) { RefreshVoice(voice); },
      [](SpeechId id) { gAudioMixer.speech.Say(id); },
      [](SpeechId id) { gAudioMixer.speech.Cancel(id, true); },
  };
}

HelicopterSoundOutput gHelicopterSound = DefaultHelicopterSound();

namespace {

// About 85.7 degrees, scaled by 1 - extension: a unit at extension 1 is not swung, one at 0 gets
// the full angle.
constexpr double kRetractionSwing = 1.4959965017094252;  // pi / 2.1

VoiceHandle PlayNamed(const char* name, double volume, double pitch, const Vec3* position,
                      const Vec3* velocity) {
  return gHelicopterSound.play(name, volume, pitch, position, velocity);
}

void SetParams(VoiceHandle voice, double volume, double pitch, const Vec3* position,
               const Vec3* velocity) {
  gHelicopterSound.update(voice, volume, pitch, position, velocity);
}

// Clearing the handle makes repeated calls harmless and tells the update methods that the sound
// may be started again.
void StopAndClear(VoiceHandle* voice) {
  if (*voice != kNoVoice) gHelicopterSound.stop(*voice);
  *voice = kNoVoice;
}

bool Alive(VoiceHandle voice) { return voice != kNoVoice && gHelicopterSound.alive(voice); }

bool InsideView() {
  const int32_t mode = gHelicopterServices.viewMode();
  return mode == kViewCockpit || mode == kViewDoor || mode == kViewInstruments;
}

}  // namespace

// Mixes looping and one-shot engine voices from rotor speed, gas generator speed and view. Inside
// and outside versions run side by side with one of them at volume 0, so a view change swaps
// volumes instead of restarting samples.
void Helicopter::UpdateEngineSounds() {
  HelicopterModuleState& m = gHelicopterState;
  const double N = lastOutput.rotorRpm;
  const double E = lastOutput.gasGeneratorSpeed[0];
  const bool running = lastOutput.engineState[0] != 0 || lastOutput.engineState[1] != 0;
  // Pitch is 1.0 at 350 rpm and has a floor of 0.01, so a stopped rotor never gives pitch 0. The
  // main engine voices are muted below 0.05, which is 17.5 rpm.
  double p = N / 350.0;
  if (p < 0.01) p = 0.01;
  const double a = p < 0.05 ? 0.0 : 1.0;
  // Idle share: 1 up to 150 rpm, falling to 0 at 350. At 250 rpm it is 1 - 100 * 0.005 = 0.5.
  double b = 1.0 - (N - 150.0) * 0.005;
  b = b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b);
  // Reaches 1 at a gas generator speed of 5; a speed of 2 gives 0.4.
  double spool = 0.2 * E;
  if (spool > 1.0) spool = 1.0;
  const bool inside = InsideView();
  const double cockpitVolume = inside ? a : 0.0;
  const double outsideVolume = inside ? 0.0 : a;
  const double cockpitIdle = inside ? b : 0.0;
  const double outsideIdle = inside ? 0.0 : b;
  // previousInside starts at -1, so the first call also counts as a view change.
  const bool viewChanged = (inside ? 1 : 0) != m.previousInside;
  // The positional samples: none inside, the helicopter's outside.
  const Vec3* where = inside ? nullptr : &position;
  const Vec3* moving = inside ? nullptr : &velocity;

  if (hullState == kPartDestroyed) {
    StopAndClear(&cockpitEngineSound);
    StopAndClear(&m.outsideEngine);
  } else {
    // A voice that has ended is started again here, even while its volume is 0, so it is ready
    // when the view changes.
    if (!Alive(cockpitEngineSound))
      cockpitEngineSound = PlayNamed("engine_cockpit", cockpitVolume, p, nullptr, nullptr);
    if (!Alive(m.outsideEngine))
      m.outsideEngine = PlayNamed("engine_outside", outsideVolume, p, &position, &velocity);
  }
  if (viewChanged) {
    if (cockpitEngineSound != kNoVoice) gHelicopterSound.refresh(cockpitEngineSound);
    if (m.outsideEngine != kNoVoice) gHelicopterSound.refresh(m.outsideEngine);
  }
  if (cockpitEngineSound != kNoVoice)
    SetParams(cockpitEngineSound, cockpitVolume, p, nullptr, nullptr);
  if (m.outsideEngine != kNoVoice)
    SetParams(m.outsideEngine, outsideVolume, p, &position, &velocity);

  // Rearms the shutdown sound: it may play once after the engines have run again.
  if (running) m.endPlayed = 0;
  // With the generator at rest the start and idle voices end, but a shutdown sample still playing
  // is left to finish.
  if (spool == 0.0) {
    StopAndClear(&m.startSound);
    StopAndClear(&m.cockpitIdle);
    StopAndClear(&m.idleSound);
  } else {
    if (running) {
      // Tests the handle and not whether the voice is alive, so a start sample that has run out is
      // not repeated during the same run. It fades as the generator spools up: at speed 3 the
      // volume is 1 - 0.6 = 0.4.
      if (m.startSound == kNoVoice)
        m.startSound = PlayNamed("enginestart", 1.0 - spool, 1.0, where, moving);
      else
        SetParams(m.startSound, 1.0 - spool, 1.0, where, moving);
    } else {
      if (m.endSound == kNoVoice) {
        // The endPlayed latch is needed because endSound is cleared once its sample ends; without
        // it the sound would start over while the generator is still slowing. The 0.95 limit
        // corresponds to a speed of 4.75.
        if (!m.endPlayed && spool < 0.95) {
          m.endPlayed = 1;
          m.endSound = PlayNamed("engineend", 0.6 * (1.0 - spool), 1.0, where, moving);
        }
      } else {
        SetParams(m.endSound, 1.0 - spool, 1.0, where, moving);
      }
      StopAndClear(&m.startSound);
    }
    // Holds below 348 rpm. At 250 rpm and full spool the audible idle voice gets 0.6 * 0.5 * 1 =
    // 0.3.
    if (b > 0.01) {
      const double outside = 0.6 * outsideIdle * spool;
      const double cockpit = 0.6 * cockpitIdle * spool;
      if (m.idleSound == kNoVoice)
        m.idleSound = PlayNamed("engineidle", outside, 1.0, &position, &velocity);
      else
        SetParams(m.idleSound, outside, 1.0, &position, &velocity);
      if (m.cockpitIdle == kNoVoice)
        m.cockpitIdle = PlayNamed("engineidle_cockpit", cockpit, 1.0, nullptr, nullptr);
      else
        SetParams(m.cockpitIdle, cockpit, 1.0, nullptr, nullptr);
      if (viewChanged) {
        if (m.idleSound != kNoVoice) gHelicopterSound.refresh(m.idleSound);
        if (m.cockpitIdle != kNoVoice) gHelicopterSound.refresh(m.cockpitIdle);
      }
    } else {
      StopAndClear(&m.idleSound);
      StopAndClear(&m.cockpitIdle);
    }
  }
  // Runs last, after the handle's uses above, so that a finished shutdown voice is not updated on
  // the next call.
  if (m.endSound != kNoVoice && !gHelicopterSound.alive(m.endSound)) m.endSound = kNoVoice;
  m.previousInside = inside ? 1 : 0;
}

// Moves the door towards its command, sounds the stroke, then places door and window in the world.
// The sounds compare this step's opening with the last one, so previousDoorOpening is stored after
// them.
void Helicopter::UpdateDoor(double dt) {
  HelicopterModuleState& m = gHelicopterState;
  // The full travel in the helicopter's own axes; at opening 0.5 the door has moved (0.05, 0,
  // -0.55).
  doorSlide = {0.1, 0.0, -1.1};
  const Vec3 window = {0.92012, 1.01144, 1.53567};
  TransformPoint(&world, &window, &m.doorWindowPosition);

  // A full stroke takes half a second, since the opening changes by 2 per second.
  if (doorCommand == 0 && doorOpening > 0.0) doorOpening -= 2.0 * dt;
  if (doorCommand == 1 && doorOpening < 1.0) doorOpening += 2.0 * dt;
  // Fifteen steps of 2/30 fall short of 1 by a rounding: snap the last one,
  // so the stroke ends (and its lock sounds) on the fifteenth step.
  if (doorOpening < 1e-9) doorOpening = 0.0;
  if (doorOpening > 1.0 - 1e-9) doorOpening = 1.0;

  // The value -1 marks the first step, which records the opening without a sound.
  if (m.previousDoorOpening != -1.0) {
    // The exact comparisons rely on the snapping above. On the step that reaches an end the lock
    // sound plays, and the sliding voice is stopped one step later, when the opening no longer
    // changes.
    if (doorOpening == m.previousDoorOpening) {
      StopAndClear(&m.doorSound);
    } else if (doorOpening == 0.0 || doorOpening == 1.0) {
      PlayNamed("door_dunk", 1.0, 1.0, &position, &velocity);
    } else if (!Alive(m.doorSound)) {
      m.doorSound = PlayNamed("door", 1.0, 1.0, &position, &velocity);
    } else {
      SetParams(m.doorSound, 1.0, 1.0, &position, &velocity);
    }
  }
  m.previousDoorOpening = doorOpening;

  const Vec3 d = {doorOpening * doorSlide.x, doorOpening * doorSlide.y,
                  doorOpening * doorSlide.z};
  Vec3 travel;
  RotateVector(&world, &d, &travel);
  doorMeshPosition = {position.x + travel.x, position.y + travel.y, position.z + travel.z};
  // The window was placed for a closed door, so it needs the same travel as the door mesh.
  m.doorWindowPosition.x += travel.x;
  m.doorWindowPosition.y += travel.y;
  m.doorWindowPosition.z += travel.z;
}

// Turns the wheels, places struts and wheels from extension, steering and compression, then plays
// the gear sounds. The sounds come last because they use the strut positions computed here.
void Helicopter::UpdateGear(double dt) {
  HelicopterModuleState& m = gHelicopterState;
  for (LandingGearUnit& u : gear)
    if (u.state == kPartIntact) u.wheelTurn += dt * u.wheelSpin;

  Transform R;
  OrientationFromAngles(&angles, &R);
  for (int i = 0; i < kGearUnitCount; ++i) {
    LandingGearUnit& u = gear[i];
    if (u.state != kPartIntact) continue;  // a destroyed unit keeps its last placement
    const double e = u.extension;
    Transform S = R;
    RotateX(-(1.0 - e) * kRetractionSwing, &S);
    RotateY(u.steering, &S);
    // Units 1 and 2 also tilt in opposite directions as they retract, by up to 0.17 radians; unit
    // 0 has no such tilt.
    if (i == 2) RotateZ(-(1.0 - e) * 0.17, &S);
    if (i == 1) RotateZ((1.0 - e) * 0.17, &S);
    for (int k = 0; k < 3; ++k) {
      Vec3& axis = u.strutAxes[k];
      // The matrix columns are the strut's axes in world space; the wheel offset below is laid out
      // along them.
      axis = {S.m[0][k], S.m[1][k], S.m[2][k]};
    }
    Transform forAngles = S;
    MatrixToAngles(&forAngles, &u.strutAngles);
    const Vec3 mount = {u.mountPoint.x, u.mountPoint.y - u.compression, u.mountPoint.z};
    Vec3 offset;
    RotateVector(&R, &mount, &offset);
    u.strutPosition = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
    const Vec3 o = u.wheelOffset;
    const Vec3* ax = u.strutAxes;
    u.wheelPosition = {u.strutPosition.x + o.x * ax[0].x + o.y * ax[1].x + o.z * ax[2].x,
                       u.strutPosition.y + o.x * ax[0].y + o.y * ax[1].y + o.z * ax[2].y,
                       u.strutPosition.z + o.x * ax[0].z + o.y * ax[1].z + o.z * ax[2].z};
    // Starts again from the helicopter's orientation rather than from the strut's, so the sideways
    // tilt is left out and steering is applied before the wheel's own turn.
    Transform W = R;
    RotateY(u.steering, &W);
    RotateX(-u.wheelTurn - (1.0 - e) * kRetractionSwing, &W);
    MatrixToAngles(&W, &u.wheelAngles);
  }

  bool lockSounded = false;
  int up = 0, down = 0;
  for (int i = 0; i < kGearUnitCount; ++i) {
    LandingGearUnit& u = gear[i];
    // Counted before the state test, so a destroyed unit still counts with its last extension
    // towards the all up or all down call-out.
    if (u.extension == 0.0) ++up;
    if (u.extension == 1.0) ++down;
    if (u.state != kPartIntact) {
      StopAndClear(&m.gearSound[i]);
      continue;
    }
    // The first step for a unit only records its extension, so gear that starts locked makes no
    // sound.
    if (m.previousExtension[i] == -1.0) {
      m.previousExtension[i] = u.extension;
      continue;
    }
    if (u.extension == m.previousExtension[i]) {
      StopAndClear(&m.gearSound[i]);
    } else if (u.extension == 0.0 || u.extension == 1.0) {
      PlayNamed("hjul_dunk", 1.0, 1.0, &u.strutPosition, &velocity);
      lockSounded = true;
    } else if (!Alive(m.gearSound[i])) {
      m.gearSound[i] = PlayNamed("hjul", 1.0, 1.0, &u.strutPosition, &velocity);
    } else {
      SetParams(m.gearSound[i], 1.0, 1.0, &u.strutPosition, &velocity);
    }
    m.previousExtension[i] = u.extension;
  }
  // Requires a unit to have locked in this step, so the call-out comes once, with the last unit to
  // arrive, and is not repeated while the gear rests.
  if (lockSounded && (up == kGearUnitCount || down == kGearUnitCount)) {
    // Both call-outs are cancelled first, so an earlier one does not compete with the new state
    // after a quick reversal.
    gHelicopterSound.cancel(SpeechId::GearsUp);
    gHelicopterSound.cancel(SpeechId::GearsDown);
    if (up == kGearUnitCount) {
      gHelicopterSound.say(SpeechId::GearsUp);
      gHelicopterServices.consoleMessage("GearsIsUp");
    } else {
      gHelicopterSound.say(SpeechId::GearsDown);
      gHelicopterServices.consoleMessage("GearsIsDown");
    }
  }
}
