#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"
#include "engine/math/MathLib.h"
#include "heli/flight/FlightModelData.h"
#include "heli/flight/PilotControls.h"

// The flight model: one module with one global state, stepped at 1/30 s by
// the helicopter. Flight frame: X = world z, Y = world x, Z = minus world y
// (the altitude above sea level). Body axes F (forward), L (to the right) and
// N (up) in that frame. Rates: p turns L toward N (roll grows), q turns F
// toward N (pitch grows), r turns F toward -L (yaw, the heading, shrinks).
// Forces and moments are summed as accelerations, cleared every step.

enum FlightModelMode : int32_t {
  kModeDirect = 0,    // rate control, no rotor, no gravity
  kModeArcade = 1,    // 1 and 2 are the same
  kModeArcade2 = 2,
  kModeRealistic = 3,
};

enum StartKind : int32_t {
  kStartOnGround = 0,     // engines off, rotor braked
  kStartRunning = 1,      // engines running
  kStartInFlight = 2,     // engines running, collective raised
};

// The flight model's own input actions (FlightControlAction).
enum FlightControlAction : int {
  kActionCyclicBank = 0,
  kActionKeyCyclicBank = 1,
  kActionMouseCyclicBank = 2,
  kActionCyclicPitch = 3,
  kActionKeyCyclicPitch = 4,
  kActionMouseCyclicPitch = 5,
  kActionCollective = 6,
  kActionKeyCollective = 7,
  kActionPedal = 8,
  kActionKeyPedal = 9,
  kActionAutoStabilize = 10,
  kActionGearToggle = 11,
  kActionGearToggleStick1 = 12,
  kActionGearToggleStick2 = 13,
  kActionWheelBrakes = 14,
  kActionFuelEngine1 = 15,
  kActionFuelEngine2 = 16,
  kActionRotorBrake = 17,
  kActionShift = 18,
  kActionFuelDump = 19,
  kActionWarningAcknowledge = 20,
  kActionDeckLock = 21,
  kActionTrimRelease = 22,
  kActionNextWaypoint = 23,
  kActionPreviousWaypoint = 24,
  kActionToggleAutopilot = 25,
  kActionToggleHoverHold = 26,
  kActionHoverBeepUp = 27,
  kActionHoverBeepDown = 28,
  kActionSlewForward = 29,
  kActionSlewBack = 30,
  kActionSlewLeft = 31,
  kActionSlewRight = 32,
  kFlightActionCount = 33,
};

// The spec names of the actions, by id.
const char* FlightActionName(int id);

constexpr int kTurbulenceTableSize = 1024;

struct FlightModelState {
  // Kinematics.
  Vec3 position;  // flight frame
  Vec3 velocity;
  double yaw, pitch, roll;
  double p, q, r;  // roll, pitch and yaw rates
  Vec3 F, L, N;
  Vec3 lastAcceleration;
  Vec3 previousVelocity;
  double previousP, previousQ, previousR;
  // Step.
  double dt;
  int32_t stepA;  // 0..1023
  int32_t stepB;  // 0..4095
  int32_t contactCount;
  uint8_t firstStep;
  uint8_t areaEntry;
  // Acceleration sums: along F, L, N and about the roll, pitch, yaw axes.
  double forwardSum, lateralSum, verticalSum;
  double rollSum, pitchSum, yawSum;
  // Mass.
  double mass;  // kg
  Vec3 cg;      // model coordinates
  double ixx, iyy, izz;
  double density;  // kg/m^3
  // Weather and air.
  double windDirection;  // degrees, where the wind comes from
  double windSpeed;      // m/s
  double gustStrength;   // m/s
  double temperature;    // degrees Celsius
  double pressure;       // hPa
  Vec3 windUnit;         // (cos d, sin d, 0)
  Vec3 wind;             // flight frame, added to the velocity
  Vec3 airVelocity;
  double inducedVelocity, inducedStore, vortexRing;
  double turbulenceAmplitude;
  double turbulence[kTurbulenceTableSize];
  double gustTimer, gustDelay, gustAmplitude, gustDuration;
  Vec3 gustDirection;
  Vec3 worldWind;  // what GetWind reports
  double filteredHeight;
  double energyReference;
  // Controls.
  double longitudinalStick, lateralStick, pedal, collectiveStick;
  double collectiveInput, keyCollective;
  double smoothLongitudinal, smoothLateral, smoothPedal;
  double longitudinalTrim, lateralTrim;
  double theta0, thetaL, thetaF;  // rad
  double governorIntegral, governorDemand;
  // Switches.
  uint8_t rollChannel, pitchChannel, yawChannel;
  uint8_t altitudeHold, hoverHold, arcadeCollective;
  uint8_t gearCommand;  // 1 up, 2 down
  uint8_t wheelBrakes, fuelDump, deckLockSwitch, deckLockEngaged;
  // Rotors.
  double rotorRpm, tailRpm, azimuth;
  uint8_t rotorDestroyed, rotorBrake;
  // Components.
  HelicopterModelData model;
  PayloadSlot payload[kPayloadSlotCount];
  uint8_t payloadSet[kPayloadSlotCount];  // mass given since the last step
  double transmissionEndurance, tailDriveEndurance;
  double engineEndurance[kEngineCount];
  Vec3 deckLockPoint;
  int32_t onObject;
  // Warnings.
  uint8_t warning[kFlightWarningCount];
  uint8_t acknowledged[kFlightWarningCount];
  uint8_t masterWarning;
  // Mode.
  int32_t mode;  // FlightModelMode
  uint8_t crashes;
  // The flight model's input map and its decoded actions.
  InputMap* inputMap;
  ActionState actions[kFlightActionCount];
};

extern FlightModelState gFlightModel;

// The state before Init: calm air at 15 degrees and 1013.25 hPa, level axes,
// attitude channels on, gear commanded down, every button up.
FlightModelState InitialFlightModelState();

struct FlightGearOutput {
  double extension;    // 0 retracted .. 1 down
  double compression;  // m
  double steering;     // rad
  double wheelSpin;    // rad/s
};

// What a step returns, fields in this order.
struct FlightModelOutput {
  double rotorRpm;
  double tailRotorRpm;
  FlightGearOutput legs[kGearLegCount];
  Vec3 position;  // world axes
  Vec3 velocity;  // world axes
  Angles attitude;  // yaw, pitch, world roll
  Vec3 centreOfGravity;  // helicopter axes: x right, y down, z forward
  double airspeed;       // knots
  double verticalSpeed;  // thousands of feet per minute
  double altitude;       // feet
  double radarAltitude;  // feet
  int32_t engineState[kEngineCount];
  uint8_t rotorBrake;
  double gasGeneratorSpeed[kEngineCount];  // percent
  double engineTemperature[kEngineCount];
  uint8_t fuelDump[2];
  double engineTorque[kEngineCount];  // percent
  double totalTorque;                 // percent
  double freeTurbineSpeed[kEngineCount];  // percent
  double rotorSpeedPercent;
  double fuel;
  double fuelTank1;
  double fuelTank2;
  uint8_t gearDownCommanded;
  uint8_t legDownLocked[kGearLegCount];
  uint8_t gearInTransit;
  uint8_t wheelBrakes;
  uint8_t masterWarning;
  uint8_t deckLockSwitch;
  uint8_t deckLockEngaged;
  uint8_t sas;
  uint8_t altitudeHold;
  uint8_t hoverHold;
  double groundSpeed;  // knots
  double spare[10];
};

namespace FlightModel {

// Once, when the helicopter is built: the input map and its bindings, the
// airfoil table, then Reset. 1, or 0 when the airfoil table is missing or
// short: the rotor would have no lift, so start-up must fail.
int Init();
// Before every placement: the reset values of the state, the model data,
// an empty payload, no warnings and a new turbulence table. The velocity
// and the weather are kept.
void Reset();
// Right after Reset. Position and velocity in world axes, angles in the
// world convention (yaw, pitch, roll).
void SetState(Vec3 position, Vec3 velocity, Angles angles, int32_t mode, uint8_t crashes,
              int32_t startKind, double fuelPercent, uint8_t gearDown, uint8_t brakes,
              uint8_t deckLock, uint8_t altitudeHold, uint8_t hoverHold);
// One step of dt seconds (always 1/30).
FlightModelOutput Step(double dt, PilotControls controls);

// The modules of a step, in the order Step calls them.
void UpdateBodyAxes();
void UpdateMassProperties();
void UpdateWind();
void ReadControls(const PilotControls& controls);
void ApplyArcadeRotor();
void ApplyAeroSurfaces();
void UpdateEngines();
void UpdateTorque();
void RunGovernor();
double GroundEffect();
// The main rotor's induced velocity from its summed thrust (N) and the air
// velocity in body axes; no thrust lets the stored value decay to 0.
void UpdateInducedVelocity(double thrust, double u, double v, double w);
// Overspeed: vibration above 1.1 of nominal, the rotor lost above 1.35 with
// crashes on.
void CheckRotorOverspeed();
int HandleCollisions();
void IntegrateVelocity();
void IntegratePose();
void GuardEnergy();
FlightModelOutput MakeOutput();

// The realistic mode's mixing into the blade pitches (with the AFCS holds),
// the blade-element main rotor and the tail rotor.
void MixControls();
void ApplyMainRotor();
void ApplyTailRotor();
// The landing gear and deck lock; the rope tension is not built yet and does
// nothing until the hoist cable hands its nodes over.
void UpdateGearRetraction();
void ApplyGearDrag();
void UpdateDeckLock();
void ApplyDeckLock();
void ApplyGearContact();
void ApplyRopeTension();

// True when any leg's compression is above 0.
bool WeightOnWheels();

// The weather, clamped to what the air can be: direction (degrees the wind
// comes from), speed and gust (m/s), temperature (degrees Celsius),
// pressure (hPa). Until the first call the air is calm at 15 degrees and
// 1013.25 hPa.
void SetWeather(double direction, double speed, double gust, double temperature,
                double pressure);
// The turbulence table of smoothed random numbers.
void BuildTurbulence();
// Fuel in both tanks as a fraction 0..1 of their capacity.
void SetFuelFraction(double fraction);

// The area switch: x and z the entry point (world), altitude the flight
// frame's Z, distance the skipped flight (m), heading (rad). Burns the
// transit's fuel and starts level at 120 knots with the gear up; answers the
// transit time in seconds.
double EnterArea(double x, double altitude, double z, double distance, double heading);

}  // namespace FlightModel

// The nominal wind and gust in world axes, for the wind sock and windmill.
Vec3 GetWind(Vec3* out);

// The model's surface lift curve; angle and flap in degrees.
double SurfaceLiftCoefficient(double angle, double aspectRatio, double flap);
