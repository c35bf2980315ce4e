#pragma once
#include <cstdint>
#include <list>

#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"

// The game's one audio front: the music, effects and speech volume channels
// over the sound engine and the CD music. The effects channel starts, moves
// and stops positional effects; the speech channel plays the crew's call-outs
// one after another from a queue with a short pause between them. Main
// thread only.

class VolumeChannel {
 public:
  virtual ~VolumeChannel() = default;
  virtual double GetVolume() const { return volume_; }
  // Passes the applied volume on to what the channel drives.
  virtual void Apply() {}
  virtual int Update(double dt) { return 1; }
  virtual void Reset() {}

  // Limited to [0, 1]; applied at once while the channel is active.
  void SetVolume(double volume);
  // Restores the set volume after Deactivate.
  void Activate();
  // Silences the channel without changing its set volume.
  void Deactivate();

  double AppliedVolume() const { return applied_; }
  bool IsActive() const { return active_ != 0; }

 protected:
  // Start values of a channel (the mixer's initialisation).
  void Begin(double volume, double applied);

  double volume_ = 0.0;
  double applied_ = 0.0;
  int32_t active_ = 0;
};

// Carries the music volume to the CD line.
class MusicChannel : public VolumeChannel {
 public:
  void Apply() override;
  friend class AudioMixer;
};

constexpr int kEffectSlots = 100;
constexpr int kEffectsInUse = 99;

class EffectsChannel : public VolumeChannel {
 public:
  // -1 when 99 effects already play or the sound engine refuses.
  VoiceHandle Play(int sample, double volume, double pitch, const Vec3* position,
                   const Vec3* velocity);
  // A handle no entry holds is ignored.
  void SetParams(VoiceHandle handle, double volume, double pitch, const Vec3* position,
                 const Vec3* velocity);
  void Stop(VoiceHandle handle);
  int Count() const { return count_; }

  void Apply() override;
  int Update(double dt) override;
  void Reset() override;
  friend class AudioMixer;

 private:
  struct Effect {
    VoiceHandle voice = kNoVoice;
    int sample = -1;
    float pitch = 1.0f;
    bool hasPosition = false;
    Vec3 position = kZeroVector;
    bool hasVelocity = false;
    Vec3 velocity = kZeroVector;
    float volume = 0.0f;
    void Store(double volume, double pitch, const Vec3* position, const Vec3* velocity);
    // Hands the stored values on to the voice at the channel's volume.
    void Send(double channelVolume) const;
  };
  void Remove(int index);

  Effect effects_[kEffectSlots];
  int count_ = 0;
};

// The crew's call-outs; the values index the speech table's rows.
enum class SpeechId : int32_t {
  ActivateEngineStartupProcedure = 0, EnginesRunning, ReadyForTakeoff, NextWaypointSelected,
  WarnLeavingArea, TimeJumpActivated, ManualTimeJumpNotPossible, AfcsOff, AfcsOn,
  AllSystemsOk, EmergencyLandingRequired, AllSurvivorsPickedUp, AllSurvivorsSaved,
  AllMissionTargetsSecured, InspectionCompleted, ProceedToNextWaypoint, FlyToDropoffSite,
  FlyToHospital, MissionCompleted, MissionFailed, GearsDown, GearsUp, BrakesOff, BrakesOn,
  WeHaveTouchdown, ReturnToBase, LandingGearDamaged, LandingGearDestroyed, WheelsDamaged,
  HelicopterHullDamaged, WaypointReached, GoOnHotMic, CheckSwimmer, CheckHoist,
  CheckEquipment, CheckStretcher, DeployStretcher, SurvivorsDelivered, CheckBasket,
  EquipmentDelivered, OpenDoorToUnloadPassengers, OpenDoorToUnloadEquipment,
  InspectingVessel, StillInspecting, VesselInspected, AutopilotOff, AutopilotOn,
  HoverModeOff, HoverModeOn, TalonArmed, TalonDisarmed, TalonEngaged, HullDamaged,
  HullCollision, HelicopterDestroyed, MissionRecordedInPilotsLog,
  MissionNotRecordedInPilotsLog, MissionTerminated, PilotDead, CampaignTerminated,
  OneMileToWaypoint, TwoMilesToWaypoint, ThreeMilesToWaypoint, FourMilesToWaypoint,
  SixMilesToWaypoint, EightMilesToWaypoint, TwentyMilesToWaypoint, FiftyMilesToWaypoint,
  HundredMilesToWaypoint, FiveHundredMilesToWaypoint, RescueDiverDead, SwimmerInTrouble,
  CheckingSwimmer, DownwashOnVictim, OnHotMic, GoingOffHotMic, RequestHoistPower,
  HotMicCheck, RccFreefallOrSlingDeployment, VictimConditionStabilized,
  VictimConditionStable, VictimConditionUnstable, VictimConditionCritical, VictimIsDying,
  VictimIsDead, CheckingNextVictim, DeployBasket, DeploySling, DeployLitter,
  ReadyToBeHoisted, MoveInForPickup, SwimmerRequestPickup, SwimmerReady, SwimmerAway,
  SwimmerBelowAircraft, SwimmerInTheWater, SwimmerInTheCabin, SwimmerOk,
  SwimmerOutsideDoor, SwimmerInContactWithSurface, CheckingStretcher, StretcherReady,
  StretcherMovingForSurvivor, StretcherInCabin, RccDirectDeployment, RccDirectHoistPickup,
  RccStretcherDeployment, RccDirectHoisting, RccHoistDeliver, BasketBoomingOut,
  BasketOutsideDoor, BasketInWater, BasketBelowAircraft, BasketInCabin, SlingBoomingOut,
  SlingOutsideDoor, SlingInWater, SlingBelowAircraft, SlingInCabin, LitterBoomingOut,
  LitterOutsideDoor, LitterInWater, LitterBelowAircraft, LitterInCabin, EquipmentReady,
  CheckingEquipment, EquipmentDetachedFromCable, EquipmentAttachedToCable,
  PrepareToTakeTheLoad, TakingTheLoad, CheckingHoist, HoistReady, CheckingBasket,
  BasketReady, ManInCabin, ManBelowAircraft, ManOutsideDoor, PassengerDelivered,
  PassengersDelivered, EquipmentBelowAircraft, EquipmentInCabin, EquipmentOutsideDoor,
  EquipmentBoomingOut, ManInTheBasket, ManInTheSling, ManInTheLitter, SurvivorInCabin,
  SurvivorBelowAircraft, SurvivorOutsideDoor, OpenDoorToUnloadSurvivors,
  BoomStowedForwardFlight, ReadyForForwardFlight, SecureHoistPower, CabinSecure, DoorOpen,
  DoorClosed, WarningOverTorque,
};
constexpr int kSpeechIdCount = 157;

// The built-in table of speech files: 218 rows and a closing row with id
// 157. A row with id -1 is not used; when an id has several rows the last
// one counts.
struct SpeechTableRow {
  int32_t id;
  int32_t sample;  // filled by loading
  char file[52];
};
constexpr int kSpeechTableRows = 218;
constexpr int32_t kSpeechTableEnd = 157;
extern SpeechTableRow gSpeechTable[kSpeechTableRows + 1];

// The speech folder of a language index (0 English .. 4 Italian), e.g.
// "speech\English\".
const char* SpeechFolder(int languageIndex);

constexpr double kSpeechPause = 0.05;

struct SpeechQueueNode {
  VoiceHandle voice = kNoVoice;
  int sample = -1;
  int32_t started = 0;
  int32_t counted = 0;
  double pause = 0.0;
  int32_t sequence = -1;  // the number Enqueue gave it
};

class SpeechChannel : public VolumeChannel {
 public:
  SpeechChannel();
  // Removes queued copies of the id's sample, then appends the utterance.
  // Returns the grown sequence counter, -1 for an id outside 0..156 or
  // without a sample, or the unchanged counter while the channel is disabled.
  int Enqueue(SpeechId id, double pause);
  int Say(SpeechId id) { return Enqueue(id, kSpeechPause); }
  // -1 while anything is queued.
  int SayIfIdle(SpeechId id);
  // Stops and drops everything queued, then says the id.
  int SayNow(SpeechId id);
  // Removes every queued utterance of the id's sample; with stop also
  // silences the one being played.
  void Cancel(SpeechId id, bool stopPlaying);
  bool IsIdle() const { return queue_.empty(); }
  // True until the id's last enqueued utterance has been played or removed.
  bool IsPending(SpeechId id) const;
  bool IsQueued(SpeechId id) const;
  // Loads the table's samples from a speech folder; 1, or 0 on failure.
  // Without a sound device nothing is loaded and the answer is 1.
  int LoadSamples(const char* folder);

  void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
  bool IsEnabled() const { return enabled_ != 0; }
  int RowsProcessed() const { return rowsProcessed_; }

  void Apply() override;
  int Update(double dt) override;
  void Reset() override;
  friend class AudioMixer;

 private:
  int SampleOf(SpeechId id) const;
  void StopHead();

  std::list<SpeechQueueNode> queue_;
  int32_t enabled_ = 1;
  int rowOfId_[kSpeechIdCount];
  int rowsProcessed_ = 0;
  int32_t sequenceCounter_ = 0;
  int32_t lastSequence_[kSpeechIdCount];
};

class AudioMixer {
 public:
  // Start values and a first reset; call once at start-up, before the
  // channels are used (it reads the CD line volume).
  void Init();
  void Update(double dt);
  void Reset();
  void Mute();
  void Resume();
  void SetMusicVolume(double volume) { music.SetVolume(volume); }
  void SetSpeechVolume(double volume) { speech.SetVolume(volume); }
  void SetEffectsVolume(double volume) { effects.SetVolume(volume); }
  double GetMusicVolume() const { return music.GetVolume(); }
  bool IsEnabled() const { return enabled_ != 0; }

  MusicChannel music;
  EffectsChannel effects;
  SpeechChannel speech;

 private:
  int32_t enabled_ = 1;
};

extern AudioMixer gAudioMixer;
