#pragma once

// Start-up of the landscape drawing: the texture slots (before the renderer
// creates its slots) and the hooks through which the sky draws it and the
// packet sets its tint and lays ground shadows. 1, or 0 when the engine
// cannot start.
int InitLandscapeDrawing();
