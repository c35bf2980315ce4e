/*
 * Defines the atomic counter of loading steps, starting at 0.
 */
#include "engine/LoadSteps.h"

std::atomic<int> gLoadStepCount{0};
