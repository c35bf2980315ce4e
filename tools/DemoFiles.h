#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// Writes one file of the demo installation, making its folders; false with
// the reason in error when it cannot.
bool WriteDemoFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error);

// An 8-bit PCX picture with its 256-colour palette, its folder made first.
bool WriteDemoPcx8(const std::filesystem::path& path, int width, int height,
                   const uint8_t* pixels, const uint8_t* palette, std::string& error);

// Writes a whole host file through a temporary beside it and a rename, so a
// reader never finds half of it; false when it cannot.
bool WriteFileReplacing(const std::string& hostPath, const std::string& bytes);
