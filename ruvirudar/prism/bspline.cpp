#include "bspline.h"

#include <algorithm>
#include <cmath>

namespace prism {

namespace {

constexpr int kMaxOrder = 16;

// The span s of x: t(s) <= x < t(s + 1), within order - 1 .. m - order - 1.
int FindSpan(const BSplineCurve& c, double u, double x) {
  int k = c.order;
  int s = static_cast<int>(std::floor(u * (c.m - 2 * k + 1))) + k - 1;
  s = std::clamp(s, 0, c.m - 1);
  while (s + 1 < c.m && x >= c.knots[s + 1]) ++s;
  while (s > 0 && x < c.knots[s]) --s;
  return std::clamp(s, k - 1, c.m - k - 1);
}

// The values and first `derivs` derivatives of the `order` basis functions that are non-zero in
// span s at x: ders[d][j] belongs to function s - order + 1 + j.
void BasisDerivatives(const double* t, int s, double x, int order, int derivs, double ders[3][kMaxOrder]) {
  int p = order - 1;
  double ndu[kMaxOrder][kMaxOrder], left[kMaxOrder], right[kMaxOrder];
  ndu[0][0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - t[s + 1 - j];
    right[j] = t[s + j] - x;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      double temp = ndu[j][r] != 0 ? ndu[r][j - 1] / ndu[j][r] : 0;
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];
  for (int r = 0; r <= p; ++r) {
    double a[2][kMaxOrder] = {};
    int s1 = 0, s2 = 1;
    a[0][0] = 1;
    for (int d = 1; d <= derivs; ++d) {
      double value = 0;
      int rk = r - d, pk = p - d;
      if (r >= d) {
        a[s2][0] = ndu[pk + 1][rk] != 0 ? a[s1][0] / ndu[pk + 1][rk] : 0;
        value = a[s2][0] * ndu[rk][pk];
      }
      int j1 = rk >= -1 ? 1 : -rk, j2 = (r - 1 <= pk) ? d - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = ndu[pk + 1][rk + j] != 0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0;
        value += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][d] = ndu[pk + 1][r] != 0 ? -a[s1][d - 1] / ndu[pk + 1][r] : 0;
        value += a[s2][d] * ndu[r][pk];
      }
      ders[d][r] = value;
      std::swap(s1, s2);
    }
  }
  for (int d = 1, factor = p; d <= derivs; ++d, factor *= p - d + 1)
    for (int j = 0; j <= p; ++j) ders[d][j] *= factor;
}

bool KnotCountFits(const BSplineCurve& c) {
  return c.order >= 1 && c.order <= kMaxOrder && c.n >= 1 && c.m >= c.n + c.order && c.m <= c.n + 2 * c.order;
}

}  // namespace

HRESULT EvaluateCurve(const BSplineCurve& c, int dims, double u, double* out) {
  if (!c.control || !c.knots || !out || dims < 1 || dims > 3) return E_INVALIDARG;
  if (!KnotCountFits(c)) return E_INVALIDARG;
  if (c.order <= 2) return CopyLowOrderCurve(c, dims, 1, out);
  int k = c.order;
  u = std::clamp(u, 0.0, 1.0);
  double x = (1 - u) * c.knots[k - 1] + u * c.knots[c.m - k];
  int s = FindSpan(c, u, x);
  double ders[3][kMaxOrder];
  BasisDerivatives(c.knots, s, x, k, 0, ders);
  double sum[3] = {0, 0, 0}, weight = 0;
  for (int j = 0; j < k; ++j) {
    int i = s - k + 1 + j;
    if (i < 0 || i >= c.n) continue;
    double w = ders[0][j] * (c.weights ? c.weights[i] : 1.0);
    weight += w;
    for (int d = 0; d < dims; ++d) sum[d] += w * c.control[i * dims + d];
  }
  for (int d = 0; d < dims; ++d) out[d] = c.weights ? (weight != 0 ? sum[d] / weight : 0) : sum[d];
  return S_OK;
}

HRESULT CopyLowOrderCurve(const BSplineCurve& c, int dims, int count, double* out) {
  if (count != c.n) return E_FAIL;
  std::copy(c.control, c.control + size_t(c.n) * dims, out);
  return S_OK;
}

bool InterpolateNatural(const double* values, const int* frames, int n, int dims, CubicInterpolation* out) {
  if (n < 4 || dims < 1 || dims > 3 || !values || !out) return false;
  std::vector<double>& t = out->knots;
  t.assign(size_t(n) + 6, 0.0);
  for (int j = 0; j < n; ++j) {
    if (frames) {
      if (frames[n - 1] <= frames[0] || (j > 0 && frames[j] <= frames[j - 1])) return false;
      t[3 + j] = double(frames[j] - frames[0]) / double(frames[n - 1] - frames[0]);
    } else {
      t[3 + j] = double(j) / (n - 1);
    }
  }
  for (int j = n + 3; j < n + 6; ++j) t[j] = 1;
  int rows = n + 2;
  std::vector<double> sub(rows), diag(rows), super(rows), rhs(size_t(rows) * dims, 0.0);
  auto row = [&](int r, int span, double x, int deriv) {
    double ders[3][kMaxOrder];
    BasisDerivatives(t.data(), span, x, 4, deriv, ders);
    // The functions span - 3 .. span: the three on unknowns r - 1 .. r + 1 are the non-zero ones.
    int first = span - 3;
    double* slot[3] = {&sub[r], &diag[r], &super[r]};
    for (int j = 0; j < 4; ++j) {
      int c = first + j - (r - 1);
      if (c >= 0 && c < 3) *slot[c] = ders[deriv][j];
    }
  };
  diag[0] = 1;
  row(1, 3, 0.0, 2);
  for (int j = 1; j <= n - 2; ++j) row(j + 1, 3 + j, t[3 + j], 0);
  row(n, n + 1, 1.0, 2);
  diag[rows - 1] = 1;
  for (int d = 0; d < dims; ++d) {
    rhs[d] = values[d];
    for (int j = 1; j <= n - 2; ++j) rhs[size_t(j + 1) * dims + d] = values[size_t(j) * dims + d];
    rhs[size_t(rows - 1) * dims + d] = values[size_t(n - 1) * dims + d];
  }
  // Thomas algorithm, every component at once.
  for (int r = 1; r < rows; ++r) {
    if (diag[r - 1] == 0) return false;
    double f = sub[r] / diag[r - 1];
    diag[r] -= f * super[r - 1];
    for (int d = 0; d < dims; ++d) rhs[size_t(r) * dims + d] -= f * rhs[size_t(r - 1) * dims + d];
  }
  if (diag[rows - 1] == 0) return false;
  out->control.assign(size_t(rows) * dims, 0.0);
  for (int r = rows - 1; r >= 0; --r)
    for (int d = 0; d < dims; ++d) {
      double next = r + 1 < rows ? super[r] * out->control[size_t(r + 1) * dims + d] : 0;
      out->control[size_t(r) * dims + d] = (rhs[size_t(r) * dims + d] - next) / diag[r];
    }
  return true;
}

}  // namespace prism
