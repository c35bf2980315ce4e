#pragma once
#include "engine/game/MissionRequest.h"
#include "engine/math/MathLib.h"

// The sky and the weather of the stand-in flight, until the camera and the
// mission start of the real flight arrive.

// The sky's textures and the weather types; 0 (with the log line) when the
// weather file cannot be read.
int InitStandInWeather();
// The request's "<time of day> <weather>" (random when out of range), or
// "day clear", at the time of day's hour.
void StartStandInWeather(const MissionRequest& request);
// One step of the weather around the camera, then its fog, lights, tint and
// sky into the frame packet. Inside the packet's recording.
void RecordStandInWeather(const Vec3& eye, const Angles& look);
// The flight's height above the ground at t seconds: from 30 m up to 300 m
// and back, slowly.
double StandInFlightHeight(double t);
