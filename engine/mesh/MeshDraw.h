#pragma once
#include <cstdint>

// Drawing a Mesh: a sphere cull against the view frustum, then a back-to-
// front walk of its BSP tree that culls subtrees by their boxes; each vertex
// is transformed and each polygon emitted at most once per draw. Polygons go
// to their textures' batches (nothing is drawn at once). Render thread only;
// not reentrant.

struct Mesh;

// Grows by one for every mesh that passes the sphere cull.
extern uint32_t gMeshDrawStamp;

// Nothing for a null mesh. Angles in radians; level 0..1 (1 white). In pass
// 4 the caller passes 1.0 and sets the transparency with
// SetMeshTransparency beforehand.
void DrawMesh(Mesh* mesh, double x, double y, double z, double yaw, double pitch, double roll,
              double level);
void DrawBspMesh(Mesh* mesh, double x, double y, double z, double yaw, double pitch,
                 double roll, double level);
// Walks a subtree of the current mesh; mask bit i set: the subtree may still
// cross frustum plane i (0 near, 1 far, 2..5 sides).
void DrawBspNode(int node, uint32_t mask);
void DrawBspNodeLit(int node, uint32_t mask);
void DrawMeshPolygonList(int firstLink);
void DrawMeshPolygon(int polygon);
