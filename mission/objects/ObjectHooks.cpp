/*
 * Gives the hook-position pointer a callable default until another function is bound.
 */
#include "mission/objects/ObjectHooks.h"

Vec3 (*gSinkingHookPoint)() = [] { return Vec3{-1.0e9, 0.0, -1.0e9}; };
