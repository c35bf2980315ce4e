/*
 * Checks the vector, 3 x 4 transform and 4 x 4 equation routines against answers reached another
 * way: matrices written out by hand, products spelled out in numbers, or a result multiplied back
 * to its input. The first three columns of a transform hold the rotation or scale and the fourth
 * the translation. Composing a with b gives the map that applies b first and then a, and the
 * rotation tests rely on that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/math/MathLib.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-12;

// An eps of 0 demands exact equality, used where a value must be untouched and not merely close.
void ExpectVec(const Vec3& v, double x, double y, double z, double eps = kEps) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

void ExpectTransform(const Transform& a, const Transform& b, double eps = 1e-12) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

// A placement with every entry non-zero, so a wrong row or column shows.
Transform General() {
  return {{{0.9, -0.2, 0.4, 1.5}, {0.3, 1.1, -0.6, -2.0}, {-0.5, 0.7, 0.8, 3.25}}};
}

// The elementary rotations written out as 3 x 4 matrices.
Transform Elementary(int axis, double a) {
  // Angles turn right-handed: about axis 1, a quarter turn takes +z to +x, because the third
  // column becomes (1, 0, 0).
  double c = std::cos(a), s = std::sin(a);
  if (axis == 0) return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
  if (axis == 1) return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}
}  // namespace

TEST(MathLib, NormalizeZeroAndNonZero) {
  Vec3 v = kZeroVector;
  // A zero vector has no direction, so the call returns 0 and changes nothing.
  EXPECT_EQ(NormalizeInPlace(&v), 0);
  ExpectVec(v, 0, 0, 0, 0);
  v = {3, 0, 4};
  EXPECT_EQ(NormalizeInPlace(&v), 1);
  // The length is 5, so 3 and 4 become 0.6 and 0.8.
  ExpectVec(v, 0.6, 0, 0.8);

  Vec3 out = {7, 8, 9};
  EXPECT_EQ(Normalize(&kZeroVector, &out), 0);
  // On failure the separate output keeps its old contents; callers must look at the return value.
  ExpectVec(out, 7, 8, 9, 0);
  Vec3 in = {0, -2, 0};
  EXPECT_EQ(Normalize(&in, &out), 1);
  ExpectVec(out, 0, -1, 0);
}

TEST(MathLib, CrossProductIsRightHanded) {
  Vec3 out;
  CrossProduct(&kUnitX, &kUnitY, &out);
  ExpectVec(out, 0, 0, 1, 0);
  Vec3 a = {1, 2, 3}, b = {-4, 5, 0.5};
  CrossProduct(&a, &b, &out);
  ExpectVec(out, 2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4);
}

// The Pre functions must equal R M and so turn the translation too; the others must equal M R and
// leave it alone.
TEST(MathLib, RotationsMatchElementaryMatrices) {
  const double a = 0.7;
  void (*pre[3])(double, Transform*) = {PreRotateX, PreRotateY, PreRotateZ};
  void (*post[3])(double, Transform*) = {RotateX, RotateY, RotateZ};
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    Transform r = Elementary(axis, a), m = General(), expected, got = General();
    ComposeTransform(&r, &m, &expected);
    pre[axis](a, &got);
    ExpectTransform(got, expected);

    ComposeTransform(&m, &r, &expected);
    got = General();
    post[axis](a, &got);
    ExpectTransform(got, expected);  // the translation stays, as in M R
  }
}

TEST(MathLib, RotationEdgeCases) {
  Transform m;
  // SetRotationY turns the opposite way to RotateY, so the same angle given to both cancels out.
  SetRotationY(0.8, &m);
  RotateY(0.8, &m);
  ExpectTransform(m, kIdentityTransform);

  m = kIdentityTransform;
  Translate(1, 2, 3, &m);
  RotateY(1.1, &m);
  ExpectVec({m.m[0][3], m.m[1][3], m.m[2][3]}, 1, 2, 3, 0);

  m = kIdentityTransform;
  Translate(1, 0, 0, &m);
  // Rotating from the left swings the position around the parent's origin: (1, 0, 0) goes to (0,
  // 0, -1).
  PreRotateY(kPi / 2, &m);
  ExpectVec({m.m[0][3], m.m[1][3], m.m[2][3]}, 0, 0, -1);
}

TEST(MathLib, TranslateParentVersusLocal) {
  Transform m;
  SetRotationY(-kPi / 2, &m);  // Ry(pi/2): local z points along +x
  Translate(1, 2, 3, &m);
  // Translate moves along the parent's axes, TranslateLocal along the transform's own. Two units
  // of local z are two units of parent x here, so 1 becomes 3.
  TranslateLocal(0, 0, 2, &m);
  ExpectVec({m.m[0][3], m.m[1][3], m.m[2][3]}, 3, 2, 3);
}

TEST(MathLib, OrientationYawTurnsForwardToPlusX) {
  Angles ang = {kPi / 2, 0, 0};
  Transform m;
  OrientationFromAngles(&ang, &m);
  Vec3 f;
  RotateVector(&m, &kUnitZ, &f);
  ExpectVec(f, 1, 0, 0);

  // R = Ry Rx Rz, in that order.
  ang = {0.4, -0.3, 1.2};
  OrientationFromAngles(&ang, &m);
  Transform ry = Elementary(1, 0.4), rx = Elementary(0, -0.3), rz = Elementary(2, 1.2), t, e;
  ComposeTransform(&ry, &rx, &t);
  ComposeTransform(&t, &rz, &e);
  ExpectTransform(m, e);
}

TEST(MathLib, ComposeAndPointMaps) {
  Transform a = General(), b, ab;
  Angles ang = {0.2, 0.5, -0.9};
  OrientationFromAngles(&ang, &b);
  Translate(-4, 0.5, 2, &b);
  ComposeTransform(&a, &b, &ab);
  Vec3 p = {0.3, -1.7, 2.2}, inner, twice, once;
  TransformPoint(&b, &p, &inner);
  TransformPoint(&a, &inner, &twice);
  TransformPoint(&ab, &p, &once);
  ExpectVec(once, twice.x, twice.y, twice.z);

  Vec3 v;
  // Directions ignore the fourth column, so General's translation must not appear in the sum.
  RotateVector(&a, &p, &v);
  ExpectVec(v, 0.9 * 0.3 - 0.2 * -1.7 + 0.4 * 2.2,
            0.3 * 0.3 + 1.1 * -1.7 - 0.6 * 2.2, -0.5 * 0.3 + 0.7 * -1.7 + 0.8 * 2.2);

  // Back into b's frame, in place.
  Vec3 q = inner;
  // Input and output are the same vector, so this fails if a component is overwritten before its
  // last use.
  InverseTransformPoint(&b, &q, &q);
  ExpectVec(q, p.x, p.y, p.z);
}

TEST(MathLib, InverseAgreesWithRigidAndUndoesGeneral) {
  Transform rigid, fromLu, fromRigid;
  Angles ang = {1.3, -0.4, 2.1};
  OrientationFromAngles(&ang, &rigid);
  Translate(5, -6, 7, &rigid);
  ASSERT_EQ(InvertTransform(&rigid, &fromLu), 1);
  // This shortcut is compared only on a rotation plus translation; General is not rigid and goes
  // through the full inverse below.
  InvertRigid(&rigid, &fromRigid);
  ExpectTransform(fromLu, fromRigid);

  Transform m = General(), inv, product;
  ASSERT_EQ(InvertTransform(&m, &inv), 1);
  ComposeTransform(&m, &inv, &product);
  ExpectTransform(product, kIdentityTransform);
}

TEST(MathLib, InvertTransformRefusesSingularOrNonFinite) {
  // A refused inverse must leave the output as it was, byte for byte. In the last case the inverse
  // scale is 1e160, and its product with the translation 1e160 exceeds the range of a double.
  const Transform sentinel = {{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}}};
  struct Case {
    const char* name;
    Transform m;
  } cases[] = {
      {"zero first row", {{{0, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 1, 3}}}},
      // Rank two without a zero row: the decomposition meets a zero pivot.
      {"dependent rows", {{{1, 2, 0, 1}, {2, 4, 0, 2}, {0, 0, 1, 0}}}},
      {"equal rows", {{{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}}},
      // Regular, but the inverse translation overflows to -inf.
      {"overflowing inverse", {{{1e-160, 0, 0, 1e160}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform out = sentinel;
    EXPECT_EQ(InvertTransform(&c.m, &out), 0);
    EXPECT_EQ(std::memcmp(&out, &sentinel, sizeof out), 0);
  }
}

TEST(MathLib, LuSolvesWithPivotingAndParity) {
  // a[0][0] = 0 forces a row swap.
  const double m[4][4] = {{0, 2, 1, 0}, {1, 1, 0, 3}, {4, 0, 2, 1}, {0, 1, 5, 2}};
  double a[4][4];
  // The decomposition overwrites its matrix, so m is kept to check the solution against.
  std::memcpy(a, m, sizeof a);
  int index[4];
  double parity = 0;
  ASSERT_EQ(LuDecompose4(a, index, &parity), 1);

  // Each row swap flips the sign of the determinant; parity carries that sign into the product of
  // the diagonal.
  double det = parity;
  for (int i = 0; i < 4; ++i) det *= a[i][i];
  EXPECT_NEAR(det, -115.0, 1e-9);  // cofactor expansion of m

  const double rhs[4] = {1, -2, 3, 0.5};
  double x[4];
  // x goes in as the right-hand side and comes out as the solution. index must come from the same
  // decomposition, as it holds the row swaps.
  std::memcpy(x, rhs, sizeof x);
  LuSolve4(a, index, x);
  for (int i = 0; i < 4; ++i) {
    double row = 0;
    for (int j = 0; j < 4; ++j) row += m[i][j] * x[j];
    EXPECT_NEAR(row, rhs[i], 1e-12);
  }
}
