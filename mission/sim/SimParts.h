#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "heli/flight/FlightModel.h"
#include "world/weather/WeatherServer.h"

// What the simulation step asks of the helicopter and of the camera rig.
// Until the helicopter object and the camera are built these are thin
// stand-ins (SimPartsStandIn.cpp): the real flight model under a simple
// ground contact, the demo body mesh, and a view per mode that follows it.

// Creates the helicopter (it initialises the flight model); 0 on failure.
int SimCreateHelicopter();
// A mission start: physicsModel 0 arcade, 1 realistic; startKind 0 on the
// ground, 1 and 2 at height above the ground.
void SimPlaceHelicopter(int32_t physicsModel, int32_t crashes, int32_t startKind, double x,
                        double z, double height, double fuelPercent, const Vec3& velocity,
                        const Angles& angles);
void SimUpdateHelicopter(double dt);
// The area switch's hand-over: the helicopter at the entry point (world x,
// z; altitude above sea level) flying at 120 knots along the heading;
// answers the transit time in seconds.
double SimEnterArea(double x, double altitude, double z, double distance, double heading);
void SimDrawHelicopter();

struct SimHelicopterPose {
  Vec3 position;  // world
  Angles angles;
  Vec3 velocity;  // m/s, world
  int32_t landedState;  // 0 airborne, 1 on the ground, 2 on an object
  int32_t wreckState;   // 3 after a crash
};
SimHelicopterPose SimHelicopter();
// The last flight-model output.
const FlightModelOutput& SimFlightOutput();
// How many touchdown call-outs were made since start-up (tests).
int SimTouchdownCount();

// The camera of the helicopter and its rig.
int SimCreateCamera(int width, int height, uint8_t show2dInstruments);
void SimUpdateCamera(double dt);
// Records the viewports and the sound listener; the first viewport's eye.
struct SimEye {
  Vec3 position;
  Angles angles;
  double fieldOfView;
};
SimEye SimRenderCamera();
// The eye of the last camera update, recording nothing.
SimEye SimCameraEye();
int32_t SimViewMode();
// A view switch (blend or cut); modes outside 0..11 are logged and ignored.
void SimSetViewMode(int32_t mode);
void SimInitViewCamera(int32_t mode);
void SimResetCamera();
void SimSetEye(const Vec3& eye);
// The eye the weather's rain follows; the pointers live for the whole run.
WeatherEye SimWeatherEye();
// The crash sequence's view: glance 0, the given zoom.
void SimSetCrashView(double zoom);
