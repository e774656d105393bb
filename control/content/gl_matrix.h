// The 4 x 4 matrix and box routines of the 3D drawing, picking and sizing code. A matrix is 16
// doubles, row-major (element r, c at index 4r + c), applied to column vectors; its fourth row takes
// no part in transforming points. A box is x min, x max, y min, y max, z min, z max.
#pragma once

#include <array>
#include <cstddef>

namespace lumen::control {

using GLMatrix = std::array<double, 16>;
using GLBox = std::array<double, 6>;

void SetIdentityMatrix(GLMatrix& matrix);
// With `after` false the matrix becomes matrix x T, so the translation applies to points before the
// old matrix does; with `after` true it becomes T x matrix.
void TranslateMatrix(bool after, GLMatrix& matrix, double x, double y, double z);
// With `after` false columns 0, 1, 2 are scaled (the scale applies first); with `after` true rows.
void ScaleMatrix(bool after, GLMatrix& matrix, double x, double y, double z);
// matrix = other x matrix.
void MultiplyMatrix(GLMatrix& matrix, const GLMatrix& other);
void TransformPoint(const GLMatrix& matrix, double& x, double& y, double& z);
// `points` holds `count` points of three doubles each; nothing happens for a count below 1.
void TransformPoints(const GLMatrix& matrix, int count, double* points);
void TransposeMatrix(GLMatrix& matrix);
// The inverse, written to `result` when the determinant is not zero; otherwise `result` is left as
// it was and the answer is false.
bool InvertMatrix(const GLMatrix& matrix, GLMatrix& result);
// The smallest box holding the eight transformed corners of the box.
void TransformBox(const GLMatrix& matrix, GLBox& box);

}  // namespace lumen::control
