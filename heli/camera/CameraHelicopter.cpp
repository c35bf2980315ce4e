/*
 * Binds a camera to the game's Helicopter: the camera looks at its own view record, which
 * RefreshFromHelicopter refills, and commands travel back through SendToHelicopter.
 */
#include "heli/camera/Camera.h"
#include "heli/helicopter/Helicopter.h"

namespace {
void SendToHelicopter(void* helicopter, Message* message) {
  static_cast<Helicopter*>(helicopter)->HandleMessage(message);
}
}  // namespace

Camera::Camera(Helicopter* heli)
    : helicopter(&ownView_), source_(heli), refresh_(RefreshFromHelicopter) {
  RefreshView();
  InitCockpit();
  Reset();
  show2dInstruments = 0;
}

void Camera::RefreshFromHelicopter(Camera* c) {
  Helicopter* h = c->source_;
  // Without a helicopter the view keeps its defaults, so commands are dropped.
  if (!h) return;
  CameraHelicopterView& v = c->ownView_;
  v.position = h->position;
  v.angles = h->angles;
  v.right = h->axisX;
  v.down = h->axisY;
  v.forward = h->axisZ;
  v.wreckState = h->wreckState;
  v.output = &gFlightModelOutput;
  v.handleMessage = SendToHelicopter;
  v.helicopter = h;
}
