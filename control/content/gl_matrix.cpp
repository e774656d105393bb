#include "control/content/gl_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumen::control {

void SetIdentityMatrix(GLMatrix& matrix) {
  matrix.fill(0.0);
  matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0;
}

void TranslateMatrix(bool after, GLMatrix& matrix, double x, double y, double z) {
  if (after) {
    for (int c = 0; c < 4; ++c) {
      const double w = matrix[12 + c];
      matrix[c] += x * w;
      matrix[4 + c] += y * w;
      matrix[8 + c] += z * w;
    }
  } else {
    for (int r = 0; r < 4; ++r) {
      double* row = &matrix[4 * r];
      row[3] += x * row[0] + y * row[1] + z * row[2];
    }
  }
}

void ScaleMatrix(bool after, GLMatrix& matrix, double x, double y, double z) {
  const double s[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (after) {
        matrix[4 * i + j] *= s[i];
      } else {
        matrix[4 * j + i] *= s[i];
      }
    }
  }
}

void MultiplyMatrix(GLMatrix& matrix, const GLMatrix& other) {
  GLMatrix result{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const double f = other[4 * i + j];
      if (f == 0.0) continue;
      for (int c = 0; c < 4; ++c) result[4 * i + c] += f * matrix[4 * j + c];
    }
  }
  matrix = result;
}

void TransformPoint(const GLMatrix& m, double& x, double& y, double& z) {
  const double px = x, py = y, pz = z;
  x = m[0] * px + m[1] * py + m[2] * pz + m[3];
  y = m[4] * px + m[5] * py + m[6] * pz + m[7];
  z = m[8] * px + m[9] * py + m[10] * pz + m[11];
}

void TransformPoints(const GLMatrix& matrix, int count, double* points) {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) TransformPoint(matrix, points[3 * i], points[3 * i + 1], points[3 * i + 2]);
}

void TransposeMatrix(GLMatrix& matrix) {
  for (int r = 0; r < 4; ++r) {
    for (int c = r + 1; c < 4; ++c) std::swap(matrix[4 * r + c], matrix[4 * c + r]);
  }
}

bool InvertMatrix(const GLMatrix& m, GLMatrix& result) {
  // Laplace expansion over the 2 x 2 minors of the top two rows (s) and the bottom two (c).
  const double s0 = m[0] * m[5] - m[4] * m[1];
  const double s1 = m[0] * m[6] - m[4] * m[2];
  const double s2 = m[0] * m[7] - m[4] * m[3];
  const double s3 = m[1] * m[6] - m[5] * m[2];
  const double s4 = m[1] * m[7] - m[5] * m[3];
  const double s5 = m[2] * m[7] - m[6] * m[3];
  const double c5 = m[10] * m[15] - m[14] * m[11];
  const double c4 = m[9] * m[15] - m[13] * m[11];
  const double c3 = m[9] * m[14] - m[13] * m[10];
  const double c2 = m[8] * m[15] - m[12] * m[11];
  const double c1 = m[8] * m[14] - m[12] * m[10];
  const double c0 = m[8] * m[13] - m[12] * m[9];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A non-finite determinant gives no usable inverse either.
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double k = 1.0 / det;
  GLMatrix b;
  b[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * k;
  b[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * k;
  b[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * k;
  b[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * k;
  b[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * k;
  b[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * k;
  b[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * k;
  b[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * k;
  b[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * k;
  b[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * k;
  b[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * k;
  b[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * k;
  b[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * k;
  b[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * k;
  b[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * k;
  b[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * k;
  result = b;
  return true;
}

void TransformBox(const GLMatrix& matrix, GLBox& box) {
  const double inf = std::numeric_limits<double>::infinity();
  double lo[3] = {inf, inf, inf};
  double hi[3] = {-inf, -inf, -inf};
  for (int corner = 0; corner < 8; ++corner) {
    double p[3] = {box[(corner & 1) ? 1 : 0], box[(corner & 2) ? 3 : 2], box[(corner & 4) ? 5 : 4]};
    TransformPoint(matrix, p[0], p[1], p[2]);
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  box = {lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
}

}  // namespace lumen::control
