#pragma once
#include <cstdint>

// The procedure-error monitor: each of 18 kinds recorded at most once per
// mission, with its penalty and text, in the order they happened.
constexpr int kProcedureErrorKinds = 18;
constexpr int kProcedureErrorTextBytes = 103;

struct ProcedureError {
  int32_t kind;
  uint8_t reported;
  char text[kProcedureErrorTextBytes];
  int32_t penalty;
};

// What the flight checks read; the defaults ask the mission's helicopter and
// cable, the flight flags and the crew voice. Tests replace them.
struct ProcedureInputs {
  double (*indicatedAirspeed)();  // knots, absolute
  double (*cablePaidOut)();       // metres
  bool (*loadOnCable)();
  double (*doorOpening)();  // 0 closed .. 1 open
  bool (*gearUp)();
  int32_t (*startPosition)();  // 0 on the ground with the engines off
  double (*flightClock)();
  int32_t (*missionType)();
  int32_t (*fieldHelpers)();
  bool (*readyForTakeoffGiven)();
};
extern ProcedureInputs gProcedureInputs;
ProcedureInputs DefaultProcedureInputs();
// The paid-out cable length; the hoist binds it (0 until then).
extern double (*gProcedureCableLength)();

class ProcedureErrors {
 public:
  static constexpr int kCapacity = kProcedureErrorKinds;
  void Reset();
  // Copies the 18 texts from the language table; 1.
  int LoadTexts();
  void Report(int32_t kind);
  int ReportedCount() const { return count; }
  const char* ReportedText(int n) const;
  int TotalPenalty() const { return total; }
  void CheckLiftOff();
  void CheckFlight();

  ProcedureError table[kCapacity];
  int32_t count = 0;
  int32_t total = 0;
  int32_t kinds[kCapacity] = {};

  ProcedureErrors();

 private:
  // Marks and appends without speech; false when refused.
  bool Record(int32_t kind);
};
extern ProcedureErrors gProcedureErrors;

// ProcedureError kinds reported by name.
constexpr int32_t kErrorSwimmerDamagedByDownwash = 0;
constexpr int32_t kErrorWrongRescueDeviceLowered = 1;
constexpr int32_t kErrorSurvivorDamagedByDownwash = 3;
constexpr int32_t kErrorSwimmerTooClose = 4;
constexpr int32_t kErrorDoorOpenOver60 = 7;
constexpr int32_t kErrorCableOutOver40 = 8;
constexpr int32_t kErrorGearDownOver135 = 9;
constexpr int32_t kErrorLoadOnHoistOver40 = 10;
constexpr int32_t kErrorLiftedOffBeforeReady = 12;
constexpr int32_t kErrorLiftedOffWithStretcherOut = 13;
constexpr int32_t kErrorCollisionDamage = 16;
constexpr int32_t kErrorRescueDiverDied = 17;
