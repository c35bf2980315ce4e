/*
 * Turns crew keys into camera state and helicopter commands, then presents the step to the player.
 * Update reads the keys and changes view mode, glance, zoom and instrument settings; Render hands
 * these to the rig, passes the resulting eye to the viewport and the sound listener, fills the
 * gauges and calls out brake changes. Both begin with RefreshView, so they work on the
 * helicopter's present state. The rig, the helicopter and the key array may each be null.
 */
#include "heli/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/language/LanguageIds.h"
#include "engine/sound/AudioMixer.h"
#include "heli/flight/FlightModel.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

Camera* gCamera = nullptr;

namespace {
// Stands in until a console is connected, so Render can call addConsoleMessage without a null
// check.
void NoConsoleMessage(int) {}
}  // namespace

CameraServices gCameraServices = {NoConsoleMessage};

// Y points down, so the limit is half a metre less than the ground's y: over ground at -100, an
// eye at -100.2 is moved to -100.5.
void ClampCameraAboveTerrain(Vec3* eye, Vec3*, Vec3*) {
  double limit = TerrainHeight(eye->x, eye->z) - 0.5;
  if (eye->y > limit) eye->y = limit;
}

Camera::Camera(CameraHelicopterView* heli) : helicopter(heli) {
  InitCockpit();
  Reset();
  show2dInstruments = 0;
}

// Viewport and clip get the same rectangle. The size is kept as well, because Render calls this
// again each step with origin 0, 0 and the stored size.
void Camera::SetViewports(double x, double y, double width, double height) {
  viewport[0] = clip[0] = x;
  viewport[1] = clip[1] = y;
  viewport[2] = clip[2] = width;
  viewport[3] = clip[3] = height;
  displayWidth_ = width;
  displayHeight_ = height;
}

void Camera::AttachViewCamera(ViewCamera* rig) {
  viewCamera = rig;
  SetCameraClampHook(rig, ClampCameraAboveTerrain);
}

// The rig's mode is left alone and has to be set separately. asideGlance needs no clearing, since
// Update writes it whenever the instrument view opens.
void Camera::Reset() {
  instrumentView = 0;
  glanceX = glanceY = 0.0;
  zoom = 1.4;
  firstStep = 1;
  previousBrakes = 0;
  for (auto& g : savedGlance) g[0] = g[1] = 0.0;
}

void Camera::RefreshView() {
  if (refresh_) refresh_(this);
}

bool Camera::Pressed(int action) {
  return crewKeys && ButtonState(crewKeys, action) == ButtonPhase::Pressed;
}

bool Camera::Held(int action) {
  return crewKeys && ButtonState(crewKeys, action) == ButtonPhase::Held;
}

double Camera::Axis(int action) const {
  if (!crewKeys) return 0.0;
  double v = crewKeys[action].value;
  // A NaN let through here would stay in zoom and the saved glances, as each step adds to the old
  // value.
  return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
}

void Camera::SendCommand(int32_t id, int32_t param) {
  if (!helicopter || !helicopter->handleMessage) return;
  // The message lives on this stack frame, so the handler must be done with it when it returns.
  Message m = {id, param, nullptr};
  helicopter->handleMessage(helicopter->helicopter, &m);
}

int Camera::Update(double dt) {
  RefreshView();
  using namespace CrewKey;
  // Asked in this order; the last one pressed wins.
  static constexpr struct {
    int action;
    ViewMode mode;
  } kViewKeys[] = {
      {kViewCockpit, ViewMode::Cockpit}, {kViewFront, ViewMode::Front},
      {kViewOrbit, ViewMode::Orbit},     {kViewTop, ViewMode::Top},
      {kViewBelow, ViewMode::Below},     {kViewFlyby, ViewMode::Flyby},
      {kViewTrail, ViewMode::Trail},     {kViewRightSide, ViewMode::RightSide},
      {kViewLeftSide, ViewMode::LeftSide}, {kViewChase, ViewMode::Chase},
      {kViewDoor, ViewMode::Door},
  };
  int selected = -1;
  for (const auto& k : kViewKeys)
    if (Pressed(k.action)) selected = static_cast<int>(k.mode);

  bool adjust = true;
  if (selected >= 0) {
    // The mode changes before the glance is loaded below, so the new view starts with its own
    // saved glance.
    if (viewCamera) viewCamera->SetMode(static_cast<ViewMode>(selected));
    instrumentView = 0;
  } else if (instrumentView == 1) {
    // Glance and zoom stand still while the instrument view is open.
    adjust = false;
  }

  if (adjust) {
    zoom -= Axis(kZoom) * dt;
    // Zoom multiplies the eye's distance, so the floor keeps the eye from reaching the helicopter.
    if (zoom < 0.4) zoom = 0.4;
    int mode = viewCamera ? static_cast<int>(viewCamera->Mode()) : 0;
    if (mode < 0 || mode >= kViewModeCount) mode = 0;
    glanceX = savedGlance[mode][0];
    glanceY = savedGlance[mode][1];
    // Full deflection moves the glance by 1.0 a second, so centre to edge takes one second; the
    // two axis pairs add up.
    glanceX += Axis(kGlanceXPad) * dt;
    glanceY += Axis(kGlanceYPad) * dt;
    glanceX += Axis(kGlanceX) * dt;
    glanceY += Axis(kGlanceY) * dt;
    if (Pressed(kResetGlance)) glanceX = glanceY = 0.0;
    glanceX = std::clamp(glanceX, -1.0, 1.0);
    glanceY = std::clamp(glanceY, -1.0, 1.0);
    savedGlance[mode][0] = glanceX;
    savedGlance[mode][1] = glanceY;
  }

  if (Pressed(kToggle2d)) show2dInstruments = show2dInstruments ? 0 : 1;

  bool inCockpit = viewCamera && viewCamera->Mode() == ViewMode::Cockpit;
  if ((inCockpit || instrumentView == 1) && Pressed(kInstrumentView)) {
    instrumentView = instrumentView ? 0 : 1;
    if (instrumentView) {
      // The cockpit glance is set aside because the panel is viewed straight on; closing with the
      // same key puts it back.
      asideGlance[0] = glanceX;
      asideGlance[1] = glanceY;
      glanceX = glanceY = 0.0;
      if (viewCamera) viewCamera->SetMode(ViewMode::Instruments);
    } else {
      glanceX = asideGlance[0];
      glanceY = asideGlance[1];
      if (viewCamera) viewCamera->SetMode(ViewMode::Cockpit);
    }
  }

  // Door keys pressed in the same step must send one toggle between them, as a second would undo
  // the first.
  for (int a : kDoor)
    if (Pressed(a)) {
      SendCommand(CameraCommand::kToggleDoor, 0);
      break;
    }
  if (Pressed(kRotateHoist)) SendCommand(CameraCommand::kRotateHoist, 0);
  // Winching down is held back while either prompt shows; winching up is not.
  if (!step.leaveConfirmShowing && !step.waypointPromptShowing) {
    for (int a : kRopeDown)
      if (Held(a)) {
        SendCommand(CameraCommand::kWinch, CameraCommand::kWinchDown);
        break;
      }
  }
  for (int a : kRopeUp)
    if (Held(a)) {
      SendCommand(CameraCommand::kWinch, CameraCommand::kWinchUp);
      break;
    }
  if (Pressed(kReleaseDiver)) SendCommand(CameraCommand::kReleaseDiver, 0);
  if (Pressed(kRigBasket)) SendCommand(CameraCommand::kRigBasket, 0);
  if (Pressed(kRigSling)) SendCommand(CameraCommand::kRigSling, 0);
  if (Pressed(kRigLitter)) SendCommand(CameraCommand::kRigLitter, 0);
  if (Pressed(kHookDiver)) SendCommand(CameraCommand::kHookOnRope, 0);
  // The keypad is bound by scan code, so NumLock's state never matters and
  // is left to the user.
  return 0;
}

void Camera::Render() {
  RefreshView();
  static const FlightModelOutput kNoOutput = {};
  const FlightModelOutput& out =
      helicopter && helicopter->output ? *helicopter->output : kNoOutput;
  bool heliFlying = helicopter && helicopter->wreckState == 4;

  // The rig stands still during the leave confirmation, but its last eye is still queued below. It
  // steps by a fixed 1/30 s, whatever dt Update was given.
  if (viewCamera && helicopter && !step.leaveConfirmShowing) {
    const CameraHelicopterView& h = *helicopter;
    viewCamera->Update(1.0 / 30.0, &h.position, &h.angles, &h.right, &h.down, &h.forward,
                       glanceX, glanceY, zoom, &h.position);
  }

  Vec3 eye = viewCamera ? viewCamera->eye : kZeroVector;
  Angles eyeAngles = viewCamera ? viewCamera->eyeAngles : Angles{0, 0, 0};
  Vec3 eyeVelocity = viewCamera ? viewCamera->eyeVelocity : kZeroVector;
  if (viewCamera) fieldOfView = viewCamera->fieldOfView;
  SetViewports(0.0, 0.0, displayWidth_, displayHeight_);
  QueueViewport(&eye, &eyeAngles, viewport[0], viewport[1], viewport[2], viewport[3], clip[0],
                clip[1], clip[2], clip[3], fieldOfView, nearDistance, farDistance, clearFlag,
                clearColour);
  SetListener(0, 1, eye, eyeAngles, eyeVelocity);

  if (heliFlying) {
    flying = 1;
    gauges[0].value = out.radarAltitude;
    gauges[1].value = out.altitude;
    gauges[2].value = out.verticalSpeed;
    gauges[3].value = AirspeedNeedleAngle(out.airspeed);
  } else {
    if (cockpit.masterWarningVoice != kNoVoice)
      gAudioMixer.effects.Stop(cockpit.masterWarningVoice);
    flying = 0;
    for (auto& g : gauges) g.value = 0.0;
  }

  if (show2dInstruments || flying) DrawCockpit();

  // The first Render after a Reset has no earlier state to compare with, so brakes already on at
  // that point are not announced.
  if (heliFlying && out.wheelBrakes != previousBrakes && !firstStep) {
    // Both call-outs are cancelled first, so a quick on and off doesn't leave the old one
    // contradicting the new.
    gAudioMixer.speech.Cancel(SpeechId::BrakesOn, true);
    gAudioMixer.speech.Cancel(SpeechId::BrakesOff, true);
    if (out.wheelBrakes) {
      gCameraServices.addConsoleMessage(TXT_WheelBrakesOn);
      gAudioMixer.speech.Say(SpeechId::BrakesOn);
    } else {
      gCameraServices.addConsoleMessage(TXT_WheelBrakesOff);
      gAudioMixer.speech.Say(SpeechId::BrakesOff);
    }
  }
  firstStep = 0;
  previousBrakes = out.wheelBrakes;
}
