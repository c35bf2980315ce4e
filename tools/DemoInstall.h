#pragma once
#include <string>

// Generates the demo installation into a folder (created when missing).
// The output is deterministic. Returns false with a reason on failure.
bool GenerateDemoInstallation(const std::string& dir, std::string& error);
