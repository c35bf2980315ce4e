/*
 * Provides the storage of the loading-step counter, zero at program start.
 */
#include "engine/core/LoadSteps.h"

std::atomic<int> gLoadStepCount{0};
