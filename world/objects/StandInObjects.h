#pragma once

class ObjectGrid;

// The flight stand-in's scenery until areas fill their grids: a few of the
// listed meshes ("cube", "helibody", "figure") standing on the ground around
// (x, z), each with its mesh-list collision model as its body, filed in the
// grid as static objects. The mesh list must be loaded (its collision models
// too, for the bodies). Returns how many objects were filed.
int PlaceStandInObjects(ObjectGrid* grid, double x, double z);
