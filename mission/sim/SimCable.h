#pragma once

// The real hoist cable behind the mission's MissionCable and the cable's
// mission work in the helicopter's services; after the helicopter is built.
void BindHoistCable();
