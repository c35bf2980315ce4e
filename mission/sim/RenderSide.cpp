/*
 * Starts sound, music and speech for the render side and draws each frame from the packet it is
 * handed. InitRenderSide installs RenderCallback as its last step, so a failed start leaves it
 * unset.
 */
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/PacketDraw.h"
#include "engine/game/ConfigBlock.h"
#include "engine/language/Language.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/CdMusic.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundList.h"
#include "engine/texture/TextPage.h"
#include "engine/texture/Texture.h"
#include "engine/window/MessageDraw.h"
#include "mission/Simulation.h"
#include "platform/Clock.h"

uint32_t gSpeechLoadingTimeMs = 0;

int InitRenderSide(WindowHandle window, const char*, int) {
  // Sound, music and the sound list may fail with only a log line; missing speech samples alone
  // make the start fail.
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
  // Unsigned subtraction keeps the duration right even if the tick counter wraps in between.
  gSpeechLoadingTimeMs = GetTickCount() - start;
  SetRenderCallback(RenderCallback);
  return 1;
}

int RenderCallback(int, int, void* data) {
  const auto* packet = static_cast<const HandOverData*>(data);
  DrawQueuedTexts();
  // The first frames after a start or a return show nothing of the menus.
  if (gRenderFrameCount.load() < 3) ClearColour(0, 0, 0);
  // Without a packet the scene is skipped, but queued texts, textures and messages are still
  // handled.
  if (packet) RenderHandOverData(packet);
  FlushAllTextures();
  DrawMessages();
  return 1;
}

bool IsLensFlareEnabled() { return gSimulationServices.config()->lensFlare != 0; }
