#pragma once
#include <string>

// Brings an installed game up to the program and airfoil table that come
// with the updater: it finds the installation through the installation
// record, asks, and swaps both files in all or nothing.

// Exit statuses: a script can tell an update from a refusal or a failure.
constexpr int kUpdaterUpdated = 0;
constexpr int kUpdaterFailed = 1;
constexpr int kUpdaterDeclined = 2;

// Faults a test can inject; the shipped program never sets them.
struct UpdaterFaults {
  bool failTableReplacement = false;
};

// One run. sourceDir holds "kvl2.upd" and "Naca0012.dat" (the program passes
// its own folder).
int RunUpdater(const std::string& sourceDir, const UpdaterFaults& faults = {});

// What the sources must be: an executable of this platform, and a table of
// all its numbers by the game's reading rule.
bool IsPlatformExecutable(const std::string& bytes);
int CountAirfoilNumbers(const std::string& text);
constexpr int kAirfoilTableNumbers = 1080;
