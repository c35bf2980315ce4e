#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"

// The instrument panel: needle gauges, altimeter drums, attitude indicator,
// HSVD, torque and speed tapes, gear lamps, levers and warning lights, drawn
// on the 3D panel while flying and as a 2D strip along the bottom of the
// screen while the 2D instruments are on. Camera::InitCockpit resolves every
// texture, sound and mesh once (a missing one is logged once there);
// Camera::DrawCockpit records the panel every step. Main thread only.

struct FlightModelOutput;
struct Mesh;
struct TextPage;
struct TextureRecord;

constexpr int kCockpitGaugeCount = 4;
constexpr int kGaugeSegments = 5;

struct GaugeSegment {
  double angle0, angle1, value0, value1;
};

struct CockpitGauge {
  GaugeSegment scale[kGaugeSegments] = {};
  int32_t segmentCount = 1;
  double value = 0.0;
  TextureRecord* back = nullptr;
  TextureRecord* needle = nullptr;
  double needleSize = 0.11, backHeight = 0.11, backWidth = 0.11;
  Vec3 panelPosition = kZeroVector;  // helicopter frame
};

// The needle angle of a value on the gauge's scale, held at its ends.
double NeedleAngle(const CockpitGauge& gauge, double value);
// The airspeed needle angle (radians) of an indicated airspeed in knots.
double AirspeedNeedleAngle(double knots);
// Lit fraction of a tape face for a percentage; never below 0.
double TorqueTapeScale(double percent);
double RotorTapeScale(double percent);
// Attitude-ball roll from the helicopter's right (X) and down (Y) axes;
// finite for any unit axes.
double AdiRoll(const Vec3& right, const Vec3& down);
// Vertical scroll of the ball's texture window from the forward axis, 0..0.5.
double AdiPitchScroll(const Vec3& forward);
// Below 200 ft with any leg not down and locked.
bool GearWarningOn(const FlightModelOutput& out);

// The gear, rotor-brake and engine levers; they start at 0 and follow their
// commands from wherever they stand, across missions.
struct CockpitLevers {
  double gear = 0.0;        // 0 down, 1 up
  double rotorBrake = 0.0;  // 0..1
  double engine[2] = {0.0, 0.0};
  double engineTarget[2] = {0.0, 0.0};
  // One step of every lever from the output's commands.
  void Step(const FlightModelOutput& out);
  void StepGear(const FlightModelOutput& out);
  // The rotor-brake lever and both engine levers.
  void StepEngines(const FlightModelOutput& out);
};

// Everything the panel finds by name, resolved once.
struct CockpitTextures {
  TextureRecord* altLight = nullptr;
  TextureRecord* tal = nullptr;
  TextureRecord* gyroLand = nullptr;
  TextureRecord* adiAlpha = nullptr;
  TextureRecord* adiFront = nullptr;
  TextureRecord* gyroFront2 = nullptr;
  TextureRecord* computerBack = nullptr;
  TextureRecord* computer = nullptr;
  TextureRecord* lightsOff = nullptr;
  TextureRecord* lightsOn = nullptr;
  TextureRecord* ttBack = nullptr;
  TextureRecord* ttLight = nullptr;
  TextureRecord* iGear = nullptr;
  TextureRecord* heading = nullptr;
  TextureRecord* computerColor = nullptr;
  TextureRecord* hsvdSymbols = nullptr;
};

struct CockpitState {
  CockpitTextures textures;
  int masterWarningSound = -1;
  VoiceHandle masterWarningVoice = kNoVoice;
  Mesh* gearLever = nullptr;
  Mesh* brakeLever = nullptr;
  Mesh* engineLever = nullptr;
  CockpitLevers levers;
};

// Fills the four gauge records (without textures).
void InitCockpitGauges(CockpitGauge gauges[kCockpitGaugeCount]);
// The textures by name through FindTexture (a miss logs once, here).
void ResolveCockpitTextures(CockpitTextures* textures);

// Panel frame of one step: the helicopter rotation M, panel normal N and up
// U, the helicopter's right X and down Y axes and its position.
struct PanelFrame {
  Transform m;
  Vec3 n, u, x, y, z;
  Vec3 position;
  // M p + position.
  Vec3 At(const Vec3& p) const;
};
PanelFrame MakePanelFrame(const Vec3& position, const Angles& angles);

// Engine and gear instruments, 3D only.
void DrawTorqueGauge(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                     const Vec3* n, const Vec3* u, const Vec3* x);
void DrawRotorSpeedGauge(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                         const Vec3* n, const Vec3* u, const Vec3* x);
void DrawGearIndicator(const CockpitTextures& t, const FlightModelOutput& out, Vec3* centre,
                       const Vec3* n, const Vec3* u, const Vec3* x);
// Step the lever and record its mesh (none while the mesh is missing).
void PlaceGearLever(CockpitState* s, const FlightModelOutput& out, const Transform* m,
                    const Vec3* position);
void PlaceEngineLevers(CockpitState* s, const FlightModelOutput& out, const Transform* m,
                       Vec3* position, const Vec3* x);

// HSVD.

constexpr int kHsvdPageCount = 10;
extern TextPage* gHsvdPages[kHsvdPageCount];
// The pages over "HSVDfont.pcx"; 1, or 0 when one cannot be made.
int LoadHsvdFont();

// The mission's pointer as the HSVD reads it; the mission writes it. Radii
// 250 and 500 m at program start.
struct HsvdPointer {
  Vec3 target = kZeroVector;
  int32_t on = 0;
  double innerRadius = 250.0;
  double outerRadius = 500.0;
};
extern HsvdPointer gHsvdPointer;

// Horizontal angle from the nose to the target, positive to the right; 0
// when the target lies within 1e-6 m. The horizontal distance goes to
// *distance.
double HsvdBearing(const Vec3& centre, const Vec3& target, const Vec3& forward, double* distance);
// The arrow's and DIST text's level at a distance.
double HsvdFade(double distance, double innerRadius, double outerRadius);
// " IAS\n %3.0f", " GSPD\n %3.0f", "DIST\n%3.1f" (nautical miles).
void FormatHsvdIas(char* out, int capacity, double knots);
void FormatHsvdGspd(char* out, int capacity, double knots);
void FormatHsvdDist(char* out, int capacity, double metres);

struct HsvdInputs {
  double yaw = 0.0;
  Vec3 forward = kUnitZ;
  double indicatedAirspeed = 0.0;  // knots
  double groundSpeed = 0.0;        // knots
  double width = 640.0, height = 480.0;  // display
};
void DrawHsvd(const CockpitTextures& t, const HsvdInputs& in, const Vec3* centre, const Vec3* n,
              const Vec3* u, const Vec3* x, double size, uint8_t twoDOn, uint8_t flying);
