#pragma once
#include <cstddef>

#include "engine/math/MathLib.h"

// Small stateless helpers for steering, placing points relative to a parent
// and person areas. Headings: forward at heading h is (x, z) = (sin h, cos h).

// The rectangle people are placed in. angle turns the length axis
// (-sin angle, 0, cos angle) and the width axis (cos angle, 0, sin angle).
struct PersonArea {
  Vec3 centre;
  Vec3 normal;
  double angle;
  double width;
  double length;
};

// Radians 0..pi; pi when either vector is zero.
double AngleBetween(const Vec3* a, const Vec3* b);
// Difference of the ground-plane directions of b and a, not wrapped; 0.0 when
// either vector is (nearly) zero.
double HeadingDifference(double ax, double az, double bx, double bz);
// Heading of b minus heading of a, wrapped into -pi..pi.
double HeadingError(double ax, double az, double bx, double bz);
// value + error, the step limited to +-maxStep.
double TurnToward(double value, double error, double maxStep);
// The acceleration that brings speed v to rest over distance d with braking
// power a: +-a outside a narrow band around the stopping distance, a ramp
// within it.
double SpeedControl(double distance, double speed, double accel);
// The Angles of m's rotation; m is used as scratch and left altered.
void MatrixToAngles(Transform* m, Angles* out);
// (x, y, z) angles with R = Rx Ry Rz; m is left altered likewise.
void MatrixToAnglesXYZ(Transform* m, double out[3]);
// The angle at the origin subtended by p and p moved sideways by radius + 5.
double ObstacleAngle(const Vec3* p, double radius);
// position + R(angles) offset; returns out.
Vec3* LocalToWorld(Vec3* out, const Vec3* position, const Angles* angles, const Vec3* offset);
// The rectangle with corner b and sides b to a (length) and b to c (width).
void RectFromCorners(const Vec3* a, const Vec3* b, const Vec3* c, PersonArea* out);
// A random point of the rectangle at the centre's height.
void RandomPointInRect(Vec3* out, const PersonArea* area);
// parentPosition + R(parentAngles) local.
void ParentToWorld(Vec3* out, Vec3 local, const Vec3* parentPosition, const Angles* parentAngles);
// (p.x - q.x, y of R(angles) v, p.z - q.z).
void ParentOffset(Vec3* out, const Vec3* p, const Vec3* v, const Vec3* q, const Angles* angles);
// z of the ground line through (x0, z0) along (dx, dz) at x; 1, or 0 with
// outZ unwritten when the line runs (nearly) along z.
int LineZAtX(double x0, double z0, double dx, double dz, double x, double* outZ);
// x of that line at z; 1, or 0 with outX unwritten when it runs along x.
int LineXAtZ(double x0, double z0, double dx, double dz, double z, double* outX);
// The compass name (language text) of a heading in degrees, copied into out
// and cut to capacity - 1 characters.
void CompassText(char* out, size_t capacity, double headingDegrees);
