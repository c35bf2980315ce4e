#pragma once
#include <string>
#include <string_view>

// The read-only registry the game asks for its installation folder. It is a
// small text file, $XDG_CONFIG_HOME/kvl2/registry.ini (default ~/.config),
// written by the installer: one [section] per key under HKEY_LOCAL_MACHINE,
// named by its full path, and name=value lines for string values.
std::string RegistryFilePath();

// True when the key (e.g. "Software\Tolvane\Corvale 2") exists.
bool RegistryKeyExists(std::string_view key);

// Size in bytes of the string value including its terminator, as a value
// query reports it; -1 when the key or the value is missing.
long RegistryValueSize(std::string_view key, std::string_view name);

// Copies at most size bytes of the value (terminated within them) and
// returns 1; 0 when missing or when size cannot hold the value.
int RegistryReadString(std::string_view key, std::string_view name, char* buffer, long size);
