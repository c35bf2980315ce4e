/*
 * Implements the vector and 3x4 transform arithmetic on which placements and orientations are
 * built. Transforms are treated as 4x4 matrices whose last row is 0 0 0 1 and is not stored. The
 * Pre functions turn rows and so act in the parent's frame, while the plain Rotate functions turn
 * columns and act in the local frame. InvertTransform handles general affine maps by running
 * LuDecompose4 once and LuSolve4 per column, whereas InvertRigid takes the shorter way open to
 * pure rotations.
 */
#include "engine/math/MathLib.h"

#include <cmath>

void ComposeTransform(const Transform* a, const Transform* b, Transform* out) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
      // The unstored last row of b is 0 0 0 1, so a's translation enters only the fourth column.
      if (j == 3) v += a->m[i][3];
      out->m[i][j] = v;
    }
  }
}

void CrossProduct(const Vec3* a, const Vec3* b, Vec3* out) {
  out->x = a->y * b->z - a->z * b->y;
  out->y = a->z * b->x - a->x * b->z;
  out->z = a->x * b->y - a->y * b->x;
}

int NormalizeInPlace(Vec3* v) {
  double len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (len == 0.0) return 0;
  v->x /= len;
  v->y /= len;
  v->z /= len;
  return 1;
}

int Normalize(const Vec3* v, Vec3* out) {
  double len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (len == 0.0) return 0;
  out->x = v->x / len;
  out->y = v->y / len;
  out->z = v->z / len;
  return 1;
}

void TransformPoint(const Transform* m, const Vec3* p, Vec3* out) {
  const double(*r)[4] = m->m;
  out->x = r[0][0] * p->x + r[0][1] * p->y + r[0][2] * p->z + r[0][3];
  out->y = r[1][0] * p->x + r[1][1] * p->y + r[1][2] * p->z + r[1][3];
  out->z = r[2][0] * p->x + r[2][1] * p->y + r[2][2] * p->z + r[2][3];
}

void RotateVector(const Transform* m, const Vec3* v, Vec3* out) {
  const double(*r)[4] = m->m;
  out->x = r[0][0] * v->x + r[0][1] * v->y + r[0][2] * v->z;
  out->y = r[1][0] * v->x + r[1][1] * v->y + r[1][2] * v->z;
  out->z = r[2][0] * v->x + r[2][1] * v->y + r[2][2] * v->z;
}

void InverseTransformPoint(const Transform* m, const Vec3* p, Vec3* out) {
  const double(*r)[4] = m->m;
  // Read p completely first: callers convert in place.
  double dx = p->x - r[0][3];
  double dy = p->y - r[1][3];
  double dz = p->z - r[2][3];
  // Multiplying by the transposed rows undoes R only while R is a pure rotation; scaled or sheared
  // axes need InvertTransform.
  out->x = r[0][0] * dx + r[1][0] * dy + r[2][0] * dz;
  out->y = r[0][1] * dx + r[1][1] * dy + r[2][1] * dz;
  out->z = r[0][2] * dx + r[1][2] * dy + r[2][2] * dz;
}

void SetRotationY(double a, Transform* out) {
  double c = std::cos(a), s = std::sin(a);
  *out = kIdentityTransform;
  out->m[0][0] = c;
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
}

void Translate(double dx, double dy, double dz, Transform* m) {
  m->m[0][3] += dx;
  m->m[1][3] += dy;
  m->m[2][3] += dz;
}

void TranslateLocal(double dx, double dy, double dz, Transform* m) {
  for (int i = 0; i < 3; ++i) m->m[i][3] += m->m[i][0] * dx + m->m[i][1] * dy + m->m[i][2] * dz;
}

namespace {
// rowP' = c rowP - s rowQ, rowQ' = s rowP + c rowQ over all four columns.
void TurnRows(Transform* m, int p, int q, double c, double s) {
  for (int j = 0; j < 4; ++j) {
    // Both old values are held first, because the second formula still needs the row value that
    // the first one overwrites.
    double vp = m->m[p][j], vq = m->m[q][j];
    m->m[p][j] = c * vp - s * vq;
    m->m[q][j] = s * vp + c * vq;
  }
}

// colP' = c colP + s colQ, colQ' = -s colP + c colQ over the rotation rows.
void TurnColumns(Transform* m, int p, int q, double c, double s) {
  for (int i = 0; i < 3; ++i) {
    double vp = m->m[i][p], vq = m->m[i][q];
    m->m[i][p] = c * vp + s * vq;
    m->m[i][q] = -s * vp + c * vq;
  }
}
}  // namespace

// The row pairs follow the cycle 1-2, 2-0, 0-1, which lets one sign pattern serve all three axes.
// Swapping a pair would reverse the turn.
void PreRotateX(double a, Transform* m) { TurnRows(m, 1, 2, std::cos(a), std::sin(a)); }
void PreRotateY(double a, Transform* m) { TurnRows(m, 2, 0, std::cos(a), std::sin(a)); }
void PreRotateZ(double a, Transform* m) { TurnRows(m, 0, 1, std::cos(a), std::sin(a)); }

void RotateX(double a, Transform* m) { TurnColumns(m, 1, 2, std::cos(a), std::sin(a)); }
void RotateY(double a, Transform* m) { TurnColumns(m, 2, 0, std::cos(a), std::sin(a)); }
void RotateZ(double a, Transform* m) { TurnColumns(m, 0, 1, std::cos(a), std::sin(a)); }

// Uses R^T and -R^T t, which is the inverse only for orthonormal axes. Writing in place would
// destroy elements that the transpose still has to read.
void InvertRigid(const Transform* m, Transform* out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->m[i][j] = m->m[j][i];
  for (int i = 0; i < 3; ++i)
    out->m[i][3] = -(m->m[0][i] * m->m[0][3] + m->m[1][i] * m->m[1][3] + m->m[2][i] * m->m[2][3]);
}

int LuDecompose4(double a[4][4], int index[4], double* parity) {
  double inverseScale[4];
  *parity = 1.0;
  for (int i = 0; i < 4; ++i) {
    double big = 0.0;
    for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0.0) return 0;
    // Scaling by the row's largest element keeps a row of big numbers from winning the pivot
    // choice by its units alone.
    inverseScale[i] = 1.0 / big;
  }
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int pivot = j;
    for (int i = j; i < 4; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double weight = inverseScale[i] * std::fabs(sum);
      // Ties go to the lower row. In a column of zeros the last row is therefore chosen and the
      // pivot stays 0.
      if (weight >= big) {
        big = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < 4; ++k) {
        double t = a[pivot][k];
        a[pivot][k] = a[j][k];
        a[j][k] = t;
      }
      *parity = -*parity;
      // Slot j is not read again, so only the scale of the row moved down needs saving.
      inverseScale[pivot] = inverseScale[j];
    }
    index[j] = pivot;
    // The last column has nothing below the diagonal, and a zero pivot is skipped so that it
    // causes no division here.
    if (j < 3 && a[j][j] != 0.0) {
      for (int i = j + 1; i < 4; ++i) a[i][j] /= a[j][j];
    }
  }
  return 1;
}

// Needs the index array and factors from LuDecompose4, with no zero on the diagonal, since the
// second loop divides by it.
void LuSolve4(const double a[4][4], const int index[4], double b[4]) {
  int first = -1;
  for (int i = 0; i < 4; ++i) {
    int ip = index[i];
    double sum = b[ip];
    // The row swaps are replayed on b as the forward pass goes, in the order the decomposition
    // made them.
    b[ip] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      // Leading zeros of b contribute nothing, so the sums start at the first nonzero entry.
      first = i;
    }
    b[i] = sum;
  }
  for (int i = 3; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < 4; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

// m is copied before any work and the result is gathered aside, so out may be m itself and stays
// unwritten on failure.
int InvertTransform(const Transform* m, Transform* out) {
  double a[4][4];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = m->m[i][j];
  a[3][0] = a[3][1] = a[3][2] = 0.0;
  a[3][3] = 1.0;

  int index[4];
  double parity;
  if (!LuDecompose4(a, index, &parity)) return 0;
  // A zero pivot means a singular matrix; solving would only spread inf/NaN.
  for (int i = 0; i < 4; ++i)
    if (a[i][i] == 0.0) return 0;

  double inverse[3][4];
  for (int j = 0; j < 4; ++j) {
    double col[4] = {0.0, 0.0, 0.0, 0.0};
    col[j] = 1.0;
    LuSolve4(a, index, col);
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(col[i])) return 0;
      inverse[i][j] = col[i];
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = inverse[i][j];
  return 1;
}

void OrientationFromAngles(const Angles* angles, Transform* out) {
  *out = kIdentityTransform;
  // Each call multiplies on the right, so this order builds Ry Rx Rz. MatrixToAngles takes the
  // angles off in the same order and must change along with it.
  RotateY(angles->yaw, out);
  RotateX(angles->pitch, out);
  RotateZ(angles->roll, out);
}
