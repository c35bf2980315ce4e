#pragma once
#include <string>

// Writes the installation record the game and the updater look for: the two
// product keys and "TargetDir" (with a trailing slash) in the registry file.
// With a program, the record also names the installed game binary (the file
// the updater replaces). Returns false when the file cannot be written.
bool WriteInstallRecord(const std::string& registryFile, const std::string& targetDir,
                        const std::string& program = {});
