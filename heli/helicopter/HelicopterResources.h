#pragma once
#include "heli/helicopter/Helicopter.h"

// The meshes and textures the helicopter loads once at construction, kept
// at file scope for the drawing and the break-up.
struct HelicopterResources {
  Mesh* windows = nullptr;      // "helwindo.bsp", pass 4
  Mesh* cockpit = nullptr;      // "helcock.bsp"
  Mesh* cabin = nullptr;        // "helinsba.bsp"
  Mesh* doorWindow = nullptr;   // "helsliwi.bsp", pass 4
  Mesh* mainRotor = nullptr;    // "helimrot.bsp"
  Mesh* tailRotor = nullptr;    // "helitrot.bsp"
  Mesh* crewBody = nullptr;     // "copilot_body.bsp"
  Mesh* crewHead = nullptr;     // "copilot_head.bsp"
  Mesh* unused[3] = {};         // "col_dau.bsp", "lyskegle.bsp", "helilight.bsp"
  static constexpr int kBreakUpParts = 11;
  Mesh* breakUp[kBreakUpParts] = {};
  CollisionModel* breakUpModels[kBreakUpParts] = {};
  TextureRecord* rotorBottom = nullptr;  // "propel_bottom"
  TextureRecord* lightGreen = nullptr;
  TextureRecord* lightRed = nullptr;
  TextureRecord* lightWhite = nullptr;
  TextureRecord* landingLight = nullptr;  // "llight", also the strobe
  TextureRecord* lens = nullptr;          // "lens1"
  TextureRecord* waterRing = nullptr;
  TextureRecord* dustCloud = nullptr;
  TextureRecord* dust = nullptr;
};

extern HelicopterResources gHelicopterResources;

// The break-up meshes and their collision models, by part.
extern const char* const kBreakUpMeshNames[HelicopterResources::kBreakUpParts];

// The module state of the step that the drawing and the sounds share.
struct HelicopterModuleState {
  double landingTimer = 0.0;
  int32_t touchdownAnnounced = 0;
  double mainRotorAngle = 0.0;
  double tailRotorAngle = 0.0;
  double strobePhase = 0.0;
  double lightClock = 0.0;
  // Sounds (engine, door, gear).
  VoiceHandle outsideEngine = kNoVoice;
  VoiceHandle startSound = kNoVoice;
  VoiceHandle endSound = kNoVoice;
  VoiceHandle idleSound = kNoVoice;
  VoiceHandle cockpitIdle = kNoVoice;
  int32_t endPlayed = 0;
  int32_t previousInside = -1;
  VoiceHandle doorSound = kNoVoice;
  double previousDoorOpening = -1.0;
  Vec3 doorWindowPosition = kZeroVector;
  double previousExtension[kGearUnitCount] = {-1.0, -1.0, -1.0};
  VoiceHandle gearSound[kGearUnitCount] = {kNoVoice, kNoVoice, kNoVoice};
};

extern HelicopterModuleState gHelicopterState;

// A mesh the helicopter needs; a missing one is logged once per name.
Mesh* LoadHelicopterMesh(const char* name);
// Forgets which missing meshes were logged (a new run, tests).
void ForgetReportedHelicopterMeshes();
