#include "mission/Simulation.h"

#include <cstdio>

#include "engine/AudioMixer.h"
#include "engine/CdMusic.h"
#include "engine/FrameMailbox.h"
#include "engine/FrontEndState.h"
#include "engine/GameState.h"
#include "engine/HandOverData.h"
#include "engine/InputMap.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/MathLib.h"
#include "engine/MessageDraw.h"
#include "engine/Mesh.h"
#include "engine/RenderFrame.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/RawInput.h"
#include "engine/ResourceLists.h"
#include "engine/SoundEngine.h"
#include "engine/SoundList.h"
#include "engine/VFile.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

uint32_t gSpeechLoadingTimeMs = 0;

namespace {
// The system keys of a flight: leave the mission, repeat the briefing.
enum SystemAction { kLeaveMission = 0, kRepeatBriefing = 1, kSystemActionCount = 2 };
InputMap* gSystemMap = nullptr;
ActionState gSystemStates[kSystemActionCount];

uint32_t gStepCount = 0;
}  // namespace

int InitSimulation(WindowHandle, const char*, int) {
  if (!vassign(kDataFileName)) {
    Log("couldn\xB4t find data file (\"dat\\kvl2.dat\")");
    return 0;
  }
  Log("kvl2.dat datafile assigned");
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  ClearResourceLists();
  char line[64];
  if (!LoadMeshList(kMeshListFile)) {
    Log("Could`nt load meshes");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d models loaded", MeshCount());
  Log(line);
  if (!LoadTextureList(kTextureListFile)) {
    Log("Could`nt load textures");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d textures loaded", TextureCount());
  Log(line);
  if (!LoadDetailTextureList(kDetailListFile)) {
    Log("Could`nt load detailtextures");
    return 0;
  }
  std::snprintf(line, sizeof line, "%d detailtextures loaded", DetailTextureCount());
  Log(line);
  SetTexturePath("textures\\", 0);
  CreateMessageFonts();

  gSystemMap = CreateInputMap(1);
  BindButton(gSystemMap, kLeaveMission, "Leave mission", 0, 0, VK_ESCAPE);
  BindButton(gSystemMap, kRepeatBriefing, "Repeat briefing", 0, 0, 'B');

  // The music volume lives in the CD line; the others come from the settings.
  ConfigBlock& config = gFrontEndState.config;
  config.musicVolume = gAudioMixer.GetMusicVolume();
  gAudioMixer.SetSpeechVolume(config.speechVolume);
  gAudioMixer.SetEffectsVolume(config.effectsVolume);

  SetTexturePath("textures\\", 0);
  SetMeshPath("models\\", 0);
  int missing = 0;
  const char* missingText = GetMissingMeshes(&missing);
  if (missing) {
    Log("Unable to load all models");
    Log(missingText);
    return 0;
  }
  if (const char* error = InitTextureSlots()) Log(error);
  Log("DoneLoadingModels");
  return SetSimulationHooks(SimCallback, 30.0, sizeof(HandOverData), GameMessageHook);
}

int InitRenderSide(WindowHandle window, const char*, int) {
  if (!InitSound(window)) Log("Sound system couldn\xB4t be initialized.... starting without sound");
  if (!CD_Init(window)) Log("Music system couldn\xB4t be initialized.... starting without Music");
  SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
  if (LoadSoundList(kSoundListFile)) {
    char line[64];
    std::snprintf(line, sizeof line, "%d sounds loaded", SoundCount());
    Log(line);
  } else {
    Log("Not all sounds is loaded correctly");
  }
  uint32_t start = GetTickCount();
  if (!gAudioMixer.speech.LoadSamples(SpeechFolder(gLanguageIndex))) {
    Log("Error loading speech");
    return 0;
  }
  gSpeechLoadingTimeMs = GetTickCount() - start;
  SetRenderCallback(RenderCallback);
  return 1;
}

void SimCallback(double) {
  gFrontEndState.inFlight = 1;
  if (gSystemMap) {
    ReadInputEvents(gSystemMap->events, gSystemStates, kSystemActionCount);
    if (ButtonState(gSystemStates, kLeaveMission) == ButtonPhase::Pressed)
      gFrontEndState.requestedState = static_cast<int32_t>(GameState::Debriefing);
    else if (ButtonState(gSystemStates, kRepeatBriefing) == ButtonPhase::Pressed)
      gFrontEndState.requestedState = static_cast<int32_t>(GameState::Briefing);
  }
  ++gStepCount;
  auto* packet = static_cast<HandOverData*>(AcquireFrameSlot());
  if (!packet) return;
  packet->frameNumber = gStepCount;
  packet->gameTime = gStepCount / 30.0;
  PublishFrameSlot();
}

int RenderCallback(int, int, void* data) {
  const auto* packet = static_cast<const HandOverData*>(data);
  // Nothing 3D is recorded yet: the whole view is cleared every frame.
  ClearColour(0, 0, 0);
  FlushAllTextures();
  char text[64];
  std::snprintf(text, sizeof text, "Frame %u  %.1f s", packet ? packet->frameNumber : 0u,
                packet ? packet->gameTime : 0.0);
  DrawGdiText(20, 20, text, 0xFFFFFF);
  DrawMessages();
  return 1;
}
