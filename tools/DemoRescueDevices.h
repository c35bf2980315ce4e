#pragma once
#include <string>

#include "tools/BspWriter.h"

// The hoist's rescue devices, modelled about the hook (x right, y down,
// z forward): the basket "r_basket.bsp" (a person sits 0.95 m below the
// hook), the strop sling "sling.bsp" and the stretcher litter "litter.bsp"
// (a person lies 0.73 m below the hook), each with a "_col" collision model
// listed in "lists\models.tx"; and the rope texture "reb" appended to
// "lists\textures.tx". Runs after the helicopter. Deterministic.
bool GenerateDemoRescueDevices(const std::string& dir, std::string& error);

// The mesh of a device file, for tests; empty for another name.
MeshDesc DemoRescueDeviceMesh(const std::string& file);
