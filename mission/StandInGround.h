#pragma once

struct Mesh;

// The flight stand-in's ground while the landscape itself is not drawn: the
// placed terrain's cells in a square of cells x cells around world (x, z),
// every cell split along the same diagonal as TerrainHeight, as one mesh
// whose origin is the world origin, textured with the open tile set's
// images of 16 x 16 cells. Start-up only (it creates textures); the mesh is
// kept for the run. Null without a tile set.
Mesh* BuildStandInGround(double x, double z, int cells);
