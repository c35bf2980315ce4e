#include "heli/camera/Camera.h"
#include "heli/helicopter/Helicopter.h"

namespace {
void SendToHelicopter(void* helicopter, Message* message) {
  static_cast<Helicopter*>(helicopter)->HandleMessage(message);
}
}  // namespace

Camera::Camera(Helicopter* heli) : helicopter(&ownView_), source_(heli) {
  RefreshView();
  InitCockpit();
  Reset();
  show2dInstruments = 0;
}

void Camera::RefreshView() {
  if (!source_) return;
  ownView_.position = source_->position;
  ownView_.angles = source_->angles;
  ownView_.right = source_->axisX;
  ownView_.down = source_->axisY;
  ownView_.forward = source_->axisZ;
  ownView_.wreckState = source_->wreckState;
  ownView_.output = &gFlightModelOutput;
  ownView_.handleMessage = SendToHelicopter;
  ownView_.helicopter = source_;
}
