#pragma once
#include <atomic>

// Loading steps counted during start-up; the loading screen's bar measures
// them against the total the previous start stored.
extern std::atomic<int> gLoadStepCount;
