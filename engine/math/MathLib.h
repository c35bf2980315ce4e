#pragma once
#include <cmath>

// Vectors and placements shared by every part of the game. All arithmetic is
// in doubles; nothing here allocates or keeps state. Out pointers must not
// alias an input unless a function says otherwise.

struct Vec3 {
  double x, y, z;
};

// Radians: yaw about y, pitch about x, roll about z.
struct Angles {
  double yaw, pitch, roll;
};

// Row by row: r00 r01 r02 tx / r10 r11 r12 ty / r20 r21 r22 tz. The columns
// of R are the local axes in the parent frame, t the local origin there.
struct Transform {
  double m[3][4];
};

inline constexpr Transform kIdentityTransform = {{{1.0, 0.0, 0.0, 0.0},
                                                  {0.0, 1.0, 0.0, 0.0},
                                                  {0.0, 0.0, 1.0, 0.0}}};
inline constexpr Vec3 kZeroVector = {0.0, 0.0, 0.0};
inline constexpr Vec3 kUnitX = {1.0, 0.0, 0.0};
inline constexpr Vec3 kUnitY = {0.0, 1.0, 0.0};
inline constexpr Vec3 kUnitZ = {0.0, 0.0, 1.0};

// out = A B (B placed inside A).
void ComposeTransform(const Transform* a, const Transform* b, Transform* out);
// Every one of n values is a finite number.
inline bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

inline double DotProduct(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
void CrossProduct(const Vec3* a, const Vec3* b, Vec3* out);
// 1, or 0 with v unchanged when its length is exactly 0.
int NormalizeInPlace(Vec3* v);
// 1, or 0 with out unwritten when the length is exactly 0.
int Normalize(const Vec3* v, Vec3* out);
// out = R p + t.
void TransformPoint(const Transform* m, const Vec3* p, Vec3* out);
// out = R v.
void RotateVector(const Transform* m, const Vec3* v, Vec3* out);
// out = R^T (p - t); out may be p.
void InverseTransformPoint(const Transform* m, const Vec3* p, Vec3* out);
// out := Ry(-a) with zero translation (the opposite sense of RotateY).
void SetRotationY(double a, Transform* out);
// t += (dx, dy, dz) along the parent axes.
void Translate(double dx, double dy, double dz, Transform* m);
// t += R (dx, dy, dz) along the transform's own axes.
void TranslateLocal(double dx, double dy, double dz, Transform* m);
// M := Rk(a) M, translation included: turns about the parent's axis.
void PreRotateX(double a, Transform* m);
void PreRotateY(double a, Transform* m);
void PreRotateZ(double a, Transform* m);
// M := M Rk(a) on R only: turns about the transform's own axis.
void RotateX(double a, Transform* m);
void RotateY(double a, Transform* m);
void RotateZ(double a, Transform* m);
// Inverse of a rotation-plus-translation transform.
void InvertRigid(const Transform* m, Transform* out);
// General inverse of the affine map: 1, or 0 with out unwritten when the
// matrix is singular or its inverse is not finite.
int InvertTransform(const Transform* m, Transform* out);
// Crout LU with implicit partial pivoting, in place. 1, or 0 when a row is
// all zeros. A zero pivot is left in place for the caller to see.
int LuDecompose4(double a[4][4], int index[4], double* parity);
// Solves the decomposed system for one right-hand side, in place.
void LuSolve4(const double a[4][4], const int index[4], double b[4]);

// R = Ry(yaw) Rx(pitch) Rz(roll) with zero translation: the one orientation
// convention of the program.
void OrientationFromAngles(const Angles* angles, Transform* out);
