#pragma once
#include <cstdint>

// The frame packet the simulation step records and the render thread draws.
// Until the draw lists arrive it carries what the stand-in frame shows.
struct HandOverData {
  uint32_t frameNumber;
  double gameTime;  // seconds of flight
};
