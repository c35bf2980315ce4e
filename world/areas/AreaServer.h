#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

class Area;

// What an area switch asks of the layers above (the view camera, the flight
// model, the mission clock); app/ binds it, and the defaults do nothing.
struct AreaServerServices {
  int (*viewMode)();
  void (*setViewMode)(int mode);
  void (*initViewCamera)(int mode);
  void (*setViewEye)(const Vec3& eye);
  void (*applyTimeJump)(double seconds);
  // Moves the helicopter; answers the transit time in seconds.
  double (*enterArea)(double x, double altitude, double z, double distance, double heading);
  void (*addMissionTime)(double seconds);
};
extern AreaServerServices gAreaServerServices;

constexpr int kOrbitViewMode = 8;
constexpr double kAreaFadeSeconds = 2.0;
constexpr double kAreaEntryMargin = 10240.0 - 3000.0 - 200.0;

// All areas of the map, the active one and the switch between them.
class AreaServer {
 public:
  AreaServer();
  ~AreaServer();
  AreaServer(const AreaServer&) = delete;
  AreaServer& operator=(const AreaServer&) = delete;

  int Load(const char* fileName);
  int SelectArea(int number);
  Area* FindArea(int number) const;
  void ResetCurrent();
  void RebuildObjects();
  void SpawnTraffic(double hour);
  int BeginTransition(const Vec3& helicopter, const Vec3& target, int number);
  void Update(double dt);
  int ApplyFade();

  Area* current = nullptr;
  Area* first = nullptr;  // reverse file order
  int32_t count = 0;
  int32_t switching = 0;
  int32_t switched = 0;
  double fadeOutLeft = 0.0;
  double fadeInTime = 0.0;
  Area* target = nullptr;
  int32_t targetNumber = -1;
  Vec3 entry{0, 0, 0};
  double entryHeading = 0.0;
  double transitDistance = 0.0;
  double fadeLevel = 0.0;
  int savedViewMode = 0;
};

Vec3 ComputeAreaEntryPoint(const Vec3& d, const Vec3& t, double margin);

extern AreaServer* gAreaServer;
