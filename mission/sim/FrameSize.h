#pragma once
#include "engine/render/View.h"
#include "engine/window/Display.h"

// The size the flight's frame is laid out for: the display's mode. Without
// a display (a tool drawing into memory) the renderer's screen, so a frame
// smaller or larger than 640 x 480 is not cut to a corner of one; 640 x 480
// before either exists.
inline int FlightFrameWidth() {
  return gDisplay ? gDisplay->Width() : gScreenWidth > 0 ? gScreenWidth : 640;
}
inline int FlightFrameHeight() {
  return gDisplay ? gDisplay->Height() : gScreenHeight > 0 ? gScreenHeight : 480;
}
