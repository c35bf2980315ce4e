#pragma once
#include <string>

// The demo installation's sounds: "lists\sounds.tx" with every effect the
// game asks for by name and its synthesised wave files under "sounds\", the
// crew's speech in every language folder under "speech\" (see DemoSpeech.h),
// and the two music tracks of the virtual CD under "music\". Deterministic.
// Returns false with a reason on failure.
bool GenerateDemoSounds(const std::string& dir, std::string& error);
