#pragma once

// Binds the running mission to the flight: the mission's view of the
// helicopter, the mission start's hooks (cameras, placement, flight axes)
// and the area switch's calls into the view, the helicopter and the
// mission clock. Called by InitSimulation once the helicopter exists.
void BindMissionToFlight();
