/*
 * Checks the angle, placement, line and rectangle helpers, and the compass names, against values
 * worked out by hand or by a second formula. Most tests are plain tables of inputs and results;
 * the rectangle tests also reseed the shared random generator to make their draws repeatable. The
 * compass fixture swaps texts in the global language table for the length of a test and then
 * restores them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "engine/language/Language.h"
#include "engine/math/Geometry.h"
#include "platform/Random.h"

namespace {
constexpr double kPi = std::numbers::pi;

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 AddScaled(const Vec3& a, const Vec3& d, double k) {
  return {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z};
}

void ExpectVec(const Vec3& v, double x, double y, double z, double eps = 1e-12) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}
}  // namespace

TEST(Geometry, AngleBetween) {
  struct Case {
    Vec3 a, b;
    double expected;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 2}, kPi / 2},
      {{1, 2, 3}, {1, 2, 3}, 0.0},
      {{0.1, 0.7, 0.3}, {0.1, 0.7, 0.3}, 0.0},  // a quotient a hair above 1
      {{0, 0, 0}, {1, 0, 0}, kPi},
      {{2, 0, 0}, {-1, 0, 0}, kPi},
  };
  // The tolerance is wide because an arc cosine is steep near 1: an error of 1e-16 in the quotient
  // becomes about 1e-8 in the angle. A zero vector gives pi, the same as opposite directions.
  for (const Case& c : cases) EXPECT_NEAR(AngleBetween(&c.a, &c.b), c.expected, 1e-7);
}

TEST(Geometry, HeadingErrorAndDifference) {
  const double s = std::sqrt(0.5);
  struct Case {
    double ax, az, bx, bz, error, difference;
  } cases[] = {
      {0, 1, 1, 0, kPi / 2, kPi / 2},
      {0, 1, 0, -1, kPi, kPi},
      {0, 2, 3, 0, kPi / 2, kPi / 2},  // lengths do not matter
      {0, 1, -s, -s, -3 * kPi / 4, 5 * kPi / 4},  // error wraps, difference does not
  };
  // In the last row the two results are a full turn apart: -3 pi / 4 + 2 pi = 5 pi / 4. A caller
  // that wants the shorter turn needs HeadingError.
  for (const Case& c : cases) {
    EXPECT_NEAR(HeadingError(c.ax, c.az, c.bx, c.bz), c.error, 1e-12);
    EXPECT_NEAR(HeadingDifference(c.ax, c.az, c.bx, c.bz), c.difference, 1e-12);
  }
  // Across the -x direction the difference is not brought back into -pi..pi.
  EXPECT_NEAR(HeadingDifference(-1, -0.001, -1, 0.001), -2 * kPi + 2 * std::atan(0.001), 1e-12);
}

TEST(Geometry, HeadingDifferenceGuardsBothVectors) {
  struct Case {
    // The guard covers short vectors as well as zero ones: (0.01, 0.02), about 0.022 long, already
    // gives exactly 0, on either side.
    double ax, az, bx, bz;
  } zero[] = {{0.01, 0.02, 1, 0}, {1, 0, 0, 0}, {1, 0, 0.01, -0.02}, {0, 0, 0, 0}};
  for (const Case& c : zero) EXPECT_EQ(HeadingDifference(c.ax, c.az, c.bx, c.bz), 0.0);

  // Nearly parallel or anti-parallel vectors stay finite.
  const double nearly[][4] = {{1, 1e-9, 1, -1e-9}, {3.0000000001, 0, 3, 1e-12},
                              {-1, 1e-17, -1.0000000000000002, 0}, {1, 0, -1, -1e-300}};
  // Rounding can push a cosine just past 1 or -1 for such pairs, where an unclamped arc cosine
  // would return NaN.
  for (const auto& v : nearly) EXPECT_TRUE(std::isfinite(HeadingDifference(v[0], v[1], v[2], v[3])));
}

TEST(Geometry, TurnToward) {
  // The second argument is the turn still wanted and the third the largest step: 0.5 is cut to
  // 0.2, while -0.1 is applied whole.
  EXPECT_DOUBLE_EQ(TurnToward(1.0, 0.5, 0.2), 1.2);
  EXPECT_DOUBLE_EQ(TurnToward(1.0, -0.1, 0.2), 0.9);
  EXPECT_DOUBLE_EQ(TurnToward(1.0, -0.5, 0.2), 0.8);
}

TEST(Geometry, SpeedControl) {
  const double band = 1.0 / 900.0;
  // The rows turn on the braking distance v * v / (2 * a): 50 for a = 1 and 25 for a = 2. Well
  // beyond it the result is +a, well short of it -a; the rows half a band from 50 give values
  // between.
  struct Case {
    double d, v, a, expected;
  } cases[] = {
      {100, 10, 1, 1.0},  {40, 10, 1, -1.0},  {50, 10, 1, -1.0},
      {50 + band / 2, 10, 1, -0.5},  {50 - band / 2, 10, 1, 0.5},
      {100, 10, 2, 2.0},  {10, 10, 2, -2.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(SpeedControl(c.d, c.v, c.a), c.expected, 1e-9) << c.d;
}

TEST(Geometry, MatrixToAnglesInvertsBothConventions) {
  // The middle angle stays within -pi / 2 to pi / 2. At those limits the outer two turn about the
  // same axis and could not be told apart again.
  const Angles cases[] = {{0.3, -0.2, 0.1}, {-2.5, 1.2, 3.0}, {3.0, 0.0, -1.0}};
  for (const Angles& a : cases) {
    Transform m;
    OrientationFromAngles(&a, &m);
    Angles out;
    MatrixToAngles(&m, &out);
    EXPECT_NEAR(out.yaw, a.yaw, 1e-12);
    EXPECT_NEAR(out.pitch, a.pitch, 1e-12);
    EXPECT_NEAR(out.roll, a.roll, 1e-12);

    // The same three numbers now serve as turns about X, Y and Z, applied in that order; the names
    // yaw, pitch and roll carry no meaning here.
    Transform xyz = kIdentityTransform;
    RotateX(a.yaw, &xyz);
    RotateY(a.pitch, &xyz);
    RotateZ(a.roll, &xyz);
    double o[3];
    MatrixToAnglesXYZ(&xyz, o);
    EXPECT_NEAR(o[0], a.yaw, 1e-12);
    EXPECT_NEAR(o[1], a.pitch, 1e-12);
    EXPECT_NEAR(o[2], a.roll, 1e-12);
  }
}

TEST(Geometry, ObstacleAngle) {
  Vec3 p = {10, 0, 0};
  // The tangent is twice the second argument over the horizontal distance: 10 / 10 gives pi / 4,
  // and 10 / 20 below gives atan(0.5).
  EXPECT_NEAR(ObstacleAngle(&p, 5.0), kPi / 4, 1e-12);
  p = {0, 0, -20};
  EXPECT_NEAR(ObstacleAngle(&p, 5.0), std::atan(0.5), 1e-12);
  p = {0, 3, 0};  // no horizontal part: no sideways move
  EXPECT_NEAR(ObstacleAngle(&p, 5.0), 0.0, 1e-7);
}

TEST(Geometry, PlacingRelativeToParent) {
  Vec3 pos = {1, 2, 3}, offset = {0, 0, 2}, out;
  Angles yaw = {kPi / 2, 0, 0};
  EXPECT_EQ(LocalToWorld(&out, &pos, &yaw, &offset), &out);
  // A yaw of pi / 2 turns +z into +x, so the offset of 2 is added to x; the pitch of pi / 2 below
  // turns +z into -y.
  ExpectVec(out, 3, 2, 3);

  Angles pitch = {0, kPi / 2, 0};
  ParentToWorld(&out, {0, 0, 1}, &pos, &pitch);
  ExpectVec(out, 1, 1, 3);

  // The result mixes two sources: x and z are p - q, 3 and 4, while y comes from v tilted by the
  // pitch, -4 * sin(pi / 6) = -2. The heights of p and q play no part.
  Vec3 p = {5, 1, 7}, q = {2, 9, 3}, v = {0, 0, 4};
  Angles ang = {0.7, kPi / 6, 0};
  ParentOffset(&out, &p, &v, &q, &ang);
  ExpectVec(out, 3, -2, 4);
}

TEST(Geometry, LineIntercepts) {
  double out = -99;
  // The arguments are a point, a direction and the coordinate to reach. From (1, 2) along (3, 4),
  // z = 6 is one whole step on, so x = 1 + 3 = 4.
  EXPECT_EQ(LineZAtX(0, 0, 1, 2, 3, &out), 1);
  EXPECT_DOUBLE_EQ(out, 6);
  EXPECT_EQ(LineXAtZ(1, 2, 3, 4, 6, &out), 1);
  EXPECT_DOUBLE_EQ(out, 4);
  out = -99;
  // A direction component this close to zero counts as parallel: the call returns 0 and leaves out
  // untouched, so callers must test the result before using it.
  EXPECT_EQ(LineXAtZ(0, 0, 1, 0.0005, 3, &out), 0);
  EXPECT_EQ(LineZAtX(0, 0, -0.0009, 1, 5, &out), 0);
  EXPECT_EQ(out, -99);
}

TEST(Geometry, RectFromCornersFields) {
  // b is the corner shared by both sides: a lies 8 along the length and c 3 along the width. The
  // centre is midway between a and c.
  Vec3 b = {10, -5, 20}, a = {10, -5, 28}, c = {13, -5, 20};
  PersonArea r;
  RectFromCorners(&a, &b, &c, &r);
  ExpectVec(r.centre, 11.5, -5, 24);
  ExpectVec(r.normal, 0, 1, 0);
  EXPECT_DOUBLE_EQ(r.length, 8);
  EXPECT_DOUBLE_EQ(r.width, 3);
  EXPECT_NEAR(r.angle, 0.0, 1e-15);
}

TEST(Geometry, RandomPointUsesTwoDrawsAlongLengthThenWidth) {
  Vec3 b = {10, -5, 20}, a = {10, -5, 28}, c = {13, -5, 20};
  PersonArea r;
  RectFromCorners(&a, &b, &c, &r);
  SRand(77);
  int r1 = Rand() % 1000, r2 = Rand() % 1000;
  // Seeding again replays the same two draws inside RandomPointInRect. Swapping them, or drawing
  // once more in between, would break the match.
  SRand(77);
  Vec3 p;
  RandomPointInRect(&p, &r);
  ExpectVec(p, 11.5 + r2 * 3 * 0.001 - 1.5, -5, 24 + r1 * 8 * 0.001 - 4);
}

TEST(Geometry, RandomPointsStayInsideTiltedRectangles) {
  // Length side at heading h from corner b, width side square to it.
  const double headings[] = {kPi / 6, -0.9, 2.4, kPi, kPi / 2};
  const double length = 8, width = 3, tol = 1e-9;
  SRand(12345);
  for (double h : headings) {
    SCOPED_TRACE(h);
    // Unit vectors along the two sides, at right angles to each other, so the dot products below
    // read a point's distance from b along each side.
    Vec3 u1 = {std::sin(h), 0, std::cos(h)}, u2 = {std::cos(h), 0, -std::sin(h)};
    Vec3 b = {-40, -12, 65};
    Vec3 a = AddScaled(b, u1, length), c = AddScaled(b, u2, width);
    PersonArea r;
    RectFromCorners(&a, &b, &c, &r);
    double lo1 = 1e9, hi1 = -1e9, lo2 = 1e9, hi2 = -1e9;
    for (int i = 0; i < 400; ++i) {
      Vec3 p;
      RandomPointInRect(&p, &r);
      EXPECT_EQ(p.y, b.y);
      Vec3 d = Sub(p, b);
      double s1 = Dot(d, u1), s2 = Dot(d, u2);
      ASSERT_GE(s1, -tol);
      ASSERT_LE(s1, length + tol);
      ASSERT_GE(s2, -tol);
      ASSERT_LE(s2, width + tol);
      lo1 = std::fmin(lo1, s1), hi1 = std::fmax(hi1, s1);
      lo2 = std::fmin(lo2, s2), hi2 = std::fmax(hi2, s2);
    }
    // The points spread over the whole rectangle, not a sliver of it.
    EXPECT_LT(lo1, 0.1 * length);
    // With 400 evenly spread points, missing a whole tenth of a side is practically impossible,
    // and the fixed seed makes the outcome repeatable.
    EXPECT_GT(hi1, 0.9 * length);
    EXPECT_LT(lo2, 0.1 * width);
    EXPECT_GT(hi2, 0.9 * width);
  }
}

class CompassTextTest : public ::testing::Test {
 protected:
  // The added "!" proves that the text comes from the language table and not from names built into
  // the function.
  static constexpr const char* kNames[8] = {"N!", "NE!", "E!", "SE!", "S!", "SW!", "W!", "NW!"};

  void SetUp() override {
    for (LanguageTextRow& row : gLanguageTextRows) {
      if (row.id >= TXT_North && row.id <= TXT_NorthWest) {
        // Saved before it is overwritten. The ids from TXT_North to TXT_NorthWest are used as
        // consecutive, so the difference is the sector index.
        saved_[row.id - TXT_North] = row.text;
        std::strcpy(row.text, kNames[row.id - TXT_North]);
      }
    }
  }
  void TearDown() override {
    for (LanguageTextRow& row : gLanguageTextRows)
      if (row.id >= TXT_North && row.id <= TXT_NorthWest)
        std::strcpy(row.text, saved_[row.id - TXT_North].c_str());
  }

  std::string saved_[8];
};

TEST_F(CompassTextTest, SectorsStartAtZero) {
  // Each sector is 45 degrees wide and starts at its own direction instead of being centred on it:
  // 44 is still north, and 134.9 / 45 = 2.99 gives sector 2. Headings outside 0 to 360, 360 itself
  // and NaN give north, which keeps the index within the eight names.
  struct Case {
    double heading;
    int sector;
  } cases[] = {{0, 0},     {44, 0},    {46, 1},   {90, 2},      {134.9, 2},
               {135, 3},   {180, 4},   {225, 5},  {270, 6},     {315, 7},
               {359.9, 7}, {std::nextafter(360.0, 0.0), 7},   {360, 0},
               {-10, 0},   {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    char out[32];
    CompassText(out, sizeof out, c.heading);
    EXPECT_STREQ(out, kNames[c.sector]) << c.heading;
  }
}

TEST_F(CompassTextTest, CopyIsBounded) {
  char out[8];
  std::memset(out, 'X', sizeof out);
  // Three bytes hold "NE" and the terminator; the filler behind them must survive.
  CompassText(out, 3, 46);
  EXPECT_STREQ(out, "NE");
  EXPECT_EQ(out[3], 'X');
  CompassText(out, 1, 46);
  EXPECT_STREQ(out, "");
  // With room for the terminator alone, only out[0] changes and the E of the previous call stays.
  EXPECT_EQ(out[1], 'E');
}
