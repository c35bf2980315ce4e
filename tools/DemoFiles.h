#pragma once
#include <filesystem>
#include <string>

// Writes one file of the demo installation, making its folders; false with
// the reason in error when it cannot.
bool WriteDemoFile(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error);
