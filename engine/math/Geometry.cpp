/*
 * Works out headings, steering steps, orientation angles and points placed relative to a parent or
 * inside a rectangle. The functions keep no state: callers pass vectors and angles in and get
 * results back, with rotations going through the Transform helpers of MathLib. RectFromCorners
 * produces the area that RandomPointInRect consumes, and both depend on the same meaning of its
 * angle. CompassText alone reaches outside the maths, taking its words from the loaded language.
 */
#include "engine/math/Geometry.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/language/Language.h"
#include "platform/Random.h"

namespace {
constexpr double kPi = std::numbers::pi;

double Length(const Vec3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// theta of a unit ground vector; the clamp keeps acos defined when rounding
// pushes x a hair past 1.
double GroundTheta(double x, double z) {
  // This equals the heading minus pi/2: heading 0 is (0, 1) and gives -pi/2, heading pi/2 is (1,
  // 0) and gives 0. The offset cancels when two thetas are subtracted.
  double t = std::acos(Clamp(x, -1.0, 1.0));
  return z < 0.0 ? t : -t;
}
}  // namespace

double AngleBetween(const Vec3* a, const Vec3* b) {
  double q = (a->x * b->x + a->y * b->y + a->z * b->z) / (Length(a) * Length(b));
  // A zero vector makes the quotient 0/0, which is NaN and would pass through the clamp.
  if (std::isnan(q)) return kPi;
  return std::acos(Clamp(q, -1.0, 1.0));
}

double HeadingDifference(double ax, double az, double bx, double bz) {
  double la = ax * ax + az * az;
  double lb = bx * bx + bz * bz;
  // These are squared lengths, so the limit of 0.001 means a length of about 0.032.
  if (la < 0.001 || lb < 0.001) return 0.0;
  if (la != 1.0) {
    la = std::sqrt(la);
    ax /= la;
    az /= la;
  }
  if (lb != 1.0) {
    lb = std::sqrt(lb);
    bx /= lb;
    bz /= lb;
  }
  return GroundTheta(bx, bz) - GroundTheta(ax, az);
}

double HeadingError(double ax, double az, double bx, double bz) {
  // The atan2 arguments are the cosine and sine of the turn times a common scale, so neither
  // vector needs normalizing. From (0, 1) to (-1, -1) the raw result is 5pi/4, which wraps to
  // -3pi/4.
  double e = kPi / 2.0 - std::atan2(ax * bx + az * bz, az * bx - ax * bz);
  if (e > kPi)
    e -= 2.0 * kPi;
  else if (e < -kPi)
    e += 2.0 * kPi;
  return e;
}

double TurnToward(double value, double error, double maxStep) {
  return value + Clamp(error, -maxStep, maxStep);
}

double SpeedControl(double distance, double speed, double accel) {
  // Stopping distance v*v / (2a): speed 30 with accel 9 gives 50 and a band of 0.01, so distance
  // 40 returns -9 and distance 60 returns 9.
  double stop = speed * speed * 0.5 / accel;
  double band = accel / 900.0;
  if (distance < stop - band) return -accel;
  if (distance > stop + band) return accel;
  if (distance >= stop) return (distance - stop) / band - 1.0;
  return (distance - stop) / band + 1.0;
}

// Undoes R = Ry Rx Rz from the left. The forward axis does not depend on roll, so it yields yaw;
// with yaw removed it yields pitch, and what remains is a pure roll read from the x axis. Each
// angle must be taken off before the next is measured.
void MatrixToAngles(Transform* m, Angles* out) {
  Vec3 f, r;
  RotateVector(m, &kUnitZ, &f);
  double yaw = std::atan2(f.x, f.z);
  PreRotateY(-yaw, m);
  RotateVector(m, &kUnitZ, &f);
  double pitch = std::atan2(-f.y, f.z);
  PreRotateX(-pitch, m);
  RotateVector(m, &kUnitX, &r);
  out->yaw = yaw;
  out->pitch = pitch;
  out->roll = std::atan2(r.y, r.x);
}

// The same peeling for R = Rx Ry Rz, so x has to come off before y.
void MatrixToAnglesXYZ(Transform* m, double out[3]) {
  Vec3 f, r;
  RotateVector(m, &kUnitZ, &f);
  double ax = std::atan2(-f.y, f.z);
  PreRotateX(-ax, m);
  RotateVector(m, &kUnitZ, &f);
  double ay = std::atan2(f.x, f.z);
  PreRotateY(-ay, m);
  RotateVector(m, &kUnitX, &r);
  out[0] = ax;
  out[1] = ay;
  out[2] = std::atan2(r.y, r.x);
}

double ObstacleAngle(const Vec3* p, double radius) {
  // n is perpendicular to p in the ground plane, so the result is atan(d / |p|): |p| = 10 and
  // radius 5 give 45 degrees.
  Vec3 n = {p->z, 0.0, -p->x};
  NormalizeInPlace(&n);
  double d = radius + 5.0;
  Vec3 q = {p->x + d * n.x, p->y + d * n.y, p->z + d * n.z};
  return AngleBetween(p, &q);
}

Vec3* LocalToWorld(Vec3* out, const Vec3* position, const Angles* angles, const Vec3* offset) {
  Transform r;
  OrientationFromAngles(angles, &r);
  Vec3 w;
  RotateVector(&r, offset, &w);
  out->x = position->x + w.x;
  out->y = position->y + w.y;
  out->z = position->z + w.z;
  return out;
}

void RectFromCorners(const Vec3* a, const Vec3* b, const Vec3* c, PersonArea* out) {
  Vec3 e1 = {a->x - b->x, a->y - b->y, a->z - b->z};
  Vec3 e2 = {c->x - b->x, c->y - b->y, c->z - b->z};
  // Normalize leaves its output unwritten for a zero length, so the zeros here give a side of no
  // length a defined direction.
  Vec3 u1 = kZeroVector, u2 = kZeroVector;
  Normalize(&e1, &u1);
  Normalize(&e2, &u2);
  out->length = Length(&e1);
  out->width = Length(&e2);
  CrossProduct(&u1, &u2, &out->normal);
  out->centre = {b->x + (e1.x + e2.x) / 2.0, b->y + (e1.y + e2.y) / 2.0,
                 b->z + (e1.z + e2.z) / 2.0};
  // Signed, so the length axis of RandomPointInRect runs along B to A; an
  // unsigned angle would mirror tilted areas.
  out->angle = std::atan2(-u1.x, u1.z);
}

void RandomPointInRect(Vec3* out, const PersonArea* area) {
  int r1 = Rand() % 1000;
  int r2 = Rand() % 1000;
  // Steps of a thousandth about the centre: a length of 10 runs from -5 at r1 = 0 to 4.99 at 999.
  double x = r1 * area->length * 0.001 - area->length / 2.0;
  double z = r2 * area->width * 0.001 - area->width / 2.0;
  double c = std::cos(area->angle), s = std::sin(area->angle);
  out->x = area->centre.x - x * s + z * c;
  out->y = area->centre.y;
  out->z = area->centre.z + x * c + z * s;
}

void ParentToWorld(Vec3* out, Vec3 local, const Vec3* parentPosition, const Angles* parentAngles) {
  LocalToWorld(out, parentPosition, parentAngles, &local);
}

void ParentOffset(Vec3* out, const Vec3* p, const Vec3* v, const Vec3* q, const Angles* angles) {
  Transform r;
  OrientationFromAngles(angles, &r);
  Vec3 w;
  RotateVector(&r, v, &w);
  out->x = p->x - q->x;
  out->y = w.y;
  out->z = p->z - q->z;
}

int LineZAtX(double x0, double z0, double dx, double dz, double x, double* outZ) {
  if (std::fabs(dx) < 0.001) return 0;
  *outZ = z0 + (x - x0) * dz / dx;
  return 1;
}

int LineXAtZ(double x0, double z0, double dx, double dz, double z, double* outX) {
  if (std::fabs(dz) < 0.001) return 0;
  *outX = x0 + (z - z0) * dx / dz;
  return 1;
}

void CompassText(char* out, size_t capacity, double headingDegrees) {
  if (!out || capacity == 0) return;
  // Compared sector by sector: a division could round a value just below a
  // boundary into the next sector.
  int id = TXT_North;
  // Negative values, NaN and values from 360 up keep TXT_North. The eight direction ids must be
  // consecutive, since 45.0 selects TXT_North + 1.
  if (headingDegrees >= 0.0) {
    for (int sector = 0; sector < 8; ++sector) {
      if (headingDegrees < 45.0 * (sector + 1)) {
        id = TXT_North + sector;
        break;
      }
    }
  }
  std::snprintf(out, capacity, "%s", gLanguage.Text(id));
}
