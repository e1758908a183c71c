// Varimax rotation and its eigenanalysis. HTDQL follows the Handbook procedures
// tred2 (Householder reduction with the transformations accumulated) and tql2
// (QL with shifts), written with 1-based accessors so that every step reads as
// published; the final ordering is descending.
#include "fenwix/nms/varimax.h"

#include <cmath>
#include <limits>
#include <vector>

namespace fw::nms {

namespace {

// 1-based views of a column-major n-by-n matrix and of a vector.
struct Mat {
  float* p;
  int n;
  float& operator()(int i, int j) const { return p[static_cast<std::size_t>(j - 1) * n + (i - 1)]; }
};
struct Vec {
  float* p;
  float& operator()(int i) const { return p[i - 1]; }
};

void tred2(int n, Mat z, Vec d, Vec e, float tol) {
  for (int i = n; i >= 2; --i) {
    int l = i - 2;
    float f = z(i, i - 1);
    float g = 0.0f;
    for (int k = 1; k <= l; ++k) g += z(i, k) * z(i, k);
    float h = g + f * f;
    // A row too small for the transformation to stay orthogonal is skipped.
    if (g <= tol) {
      e(i) = f;
      h = 0.0f;
    } else {
      l = l + 1;
      g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
      e(i) = g;
      h = h - f * g;
      z(i, i - 1) = f - g;
      f = 0.0f;
      for (int j = 1; j <= l; ++j) {
        z(j, i) = z(i, j) / h;
        g = 0.0f;
        for (int k = 1; k <= j; ++k) g += z(j, k) * z(i, k);
        for (int k = j + 1; k <= l; ++k) g += z(k, j) * z(i, k);
        e(j) = g / h;
        f += g * z(j, i);
      }
      const float hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = z(i, j);
        g = e(j) - hh * f;
        e(j) = g;
        for (int k = 1; k <= j; ++k) z(j, k) = z(j, k) - f * e(k) - g * z(i, k);
      }
    }
    d(i) = h;
  }
  d(1) = 0.0f;
  e(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (d(i) != 0.0f) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += z(i, k) * z(k, j);
        for (int k = 1; k <= l; ++k) z(k, j) = z(k, j) - g * z(k, i);
      }
    }
    d(i) = z(i, i);
    z(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) {
      z(i, j) = 0.0f;
      z(j, i) = 0.0f;
    }
  }
}

// Returns false when an eigenvalue needs more than kEigenMaxIterations.
bool tql2(int n, Mat z, Vec d, Vec e, float eps) {
  for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0f;
  float b = 0.0f;
  float f = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
    const float h = eps * (std::fabs(d(l)) + std::fabs(e(l)));
    if (b < h) b = h;
    int m = l;
    while (m < n && !(std::fabs(e(m)) <= b)) ++m;  // e(n) = 0 ends the search
    if (m != l) {
      do {
        if (j == kEigenMaxIterations) return false;
        ++j;
        // Shift.
        const float g0 = d(l);
        float p = (d(l + 1) - g0) / (2.0f * e(l));
        float r = std::sqrt(p * p + 1.0f);
        d(l) = e(l) / (p < 0.0f ? p - r : p + r);
        const float hs = g0 - d(l);
        for (int i = l + 1; i <= n; ++i) d(i) = d(i) - hs;
        f += hs;
        // QL transformation.
        p = d(m);
        float c = 1.0f;
        float s = 0.0f;
        for (int i = m - 1; i >= l; --i) {
          const float g = c * e(i);
          const float hh = c * p;
          if (std::fabs(p) >= std::fabs(e(i))) {
            c = e(i) / p;
            r = std::sqrt(c * c + 1.0f);
            e(i + 1) = s * p * r;
            s = c / r;
            c = 1.0f / r;
          } else {
            c = p / e(i);
            r = std::sqrt(c * c + 1.0f);
            e(i + 1) = s * e(i) * r;
            s = 1.0f / r;
            c = c / r;
          }
          p = c * d(i) - s * g;
          d(i + 1) = hh + s * (c * g + s * d(i));
          for (int k = 1; k <= n; ++k) {
            const float t = z(k, i + 1);
            z(k, i + 1) = s * z(k, i) + c * t;
            z(k, i) = c * z(k, i) - s * t;
          }
        }
        e(l) = s * p;
        d(l) = c * p;
      } while (std::fabs(e(l)) > b);
    }
    d(l) = d(l) + f;
  }
  // Descending order; among equal values the later one is taken first.
  for (int i = 1; i <= n; ++i) {
    int k = i;
    float p = d(i);
    for (int jj = i + 1; jj <= n; ++jj)
      if (d(jj) >= p) {
        k = jj;
        p = d(jj);
      }
    if (k != i) {
      d(k) = d(i);
      d(i) = p;
      for (int jj = 1; jj <= n; ++jj) std::swap(z(jj, i), z(jj, k));
    }
  }
  return true;
}

}  // namespace

int htdql(int n, std::span<const float> s, std::span<float> values, std::span<float> vectors,
          float eps, float tol2) {
  const auto nn = static_cast<std::size_t>(n);
  for (std::size_t j = 0; j < nn; ++j)
    for (std::size_t i = j; i < nn; ++i) vectors[j * nn + i] = s[j * nn + i];
  std::vector<float> e(nn);
  const Mat z{vectors.data(), n};
  tred2(n, z, Vec{values.data()}, Vec{e.data()}, tol2);
  return tql2(n, z, Vec{values.data()}, Vec{e.data()}, eps) ? 0 : kEigenFailed;
}

double varimaxEps() {
  double eps = 1.0;
  double last = eps;
  while (1.0 + eps != 1.0) {
    last = eps;
    eps *= 0.5;
  }
  return last;
}

float varimaxTol2() {
  return static_cast<float>(static_cast<double>(std::numeric_limits<float>::denorm_min()) /
                            varimaxEps());
}

VarimaxResult varimax(std::span<float> a, std::span<float> b, int n, int k, bool normalize,
                      int limit, float tolerance) {
  const auto nz = static_cast<std::size_t>(n);
  const auto kz = static_cast<std::size_t>(k);
  auto A = [&](std::size_t i, std::size_t j) -> float& { return a[j * nz + i]; };
  auto B = [&](std::size_t i, std::size_t j) -> float& { return b[j * nz + i]; };
  std::vector<float> h(nz, 1.0f);
  if (normalize) {
    for (std::size_t i = 0; i < nz; ++i) {
      float ss = 0.0f;
      for (std::size_t j = 0; j < kz; ++j) ss += A(i, j) * A(i, j);
      h[i] = std::sqrt(ss);
      for (std::size_t j = 0; j < kz; ++j) A(i, j) = A(i, j) / h[i];
    }
  }
  for (std::size_t j = 0; j < kz; ++j)
    for (std::size_t i = 0; i < nz; ++i) B(i, j) = A(i, j);

  const auto eps = static_cast<float>(varimaxEps());
  const float tol2 = varimaxTol2();
  std::vector<float> g(kz * kz), s(kz * kz), v(kz * kz), lambda(kz), r(kz * kz), t(kz * kz);
  VarimaxResult res;
  float previous = 0.0f;
  int weak = 0;
  res.iterations = limit + 1;
  for (int it = 1; it <= limit; ++it) {
    for (std::size_t j = 0; j < kz; ++j) {
      float dj = 0.0f;
      for (std::size_t i = 0; i < nz; ++i) dj += B(i, j) * B(i, j);
      dj = dj / static_cast<float>(n);
      for (std::size_t i = 0; i < nz; ++i) {
        const float x = B(i, j);
        B(i, j) = x * x * x - x * dj;
      }
    }
    // G = A'B, S = G'G.
    for (std::size_t c = 0; c < kz; ++c)
      for (std::size_t rr = 0; rr < kz; ++rr) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < nz; ++i) sum += A(i, rr) * B(i, c);
        g[c * kz + rr] = sum;
      }
    for (std::size_t c = 0; c < kz; ++c)
      for (std::size_t rr = 0; rr < kz; ++rr) {
        float sum = 0.0f;
        for (std::size_t q = 0; q < kz; ++q) sum += g[rr * kz + q] * g[c * kz + q];
        s[c * kz + rr] = sum;
      }
    if (htdql(k, s, lambda, v, eps, tol2) != 0) {
      res.code = kEigenFailed;
      return res;
    }
    float criterion = 0.0f;
    for (std::size_t q = 0; q < kz; ++q) {
      // An empty axis leaves G'G singular, and its inverse square root does not exist.
      if (!(lambda[q] > 0.0f)) {
        res.code = kVarimaxSingular;
        return res;
      }
      // The singular values of G: their sum is the varimax criterion at the rotation
      // just found, which rises monotonically (the sum of the eigenvalues themselves
      // peaks and falls while the rotation is still moving).
      const float sv = std::sqrt(lambda[q]);
      criterion += sv;
      lambda[q] = 1.0f / sv;
    }
    // R = V diag(1/sqrt(L)) V', the inverse square root of G'G; T = G R; B = A T.
    for (std::size_t c = 0; c < kz; ++c)
      for (std::size_t rr = 0; rr < kz; ++rr) {
        float sum = 0.0f;
        for (std::size_t q = 0; q < kz; ++q) sum += v[q * kz + rr] * lambda[q] * v[q * kz + c];
        r[c * kz + rr] = sum;
      }
    for (std::size_t c = 0; c < kz; ++c)
      for (std::size_t rr = 0; rr < kz; ++rr) {
        float sum = 0.0f;
        for (std::size_t q = 0; q < kz; ++q) sum += g[q * kz + rr] * r[c * kz + q];
        t[c * kz + rr] = sum;
      }
    for (std::size_t c = 0; c < kz; ++c)
      for (std::size_t i = 0; i < nz; ++i) {
        float sum = 0.0f;
        for (std::size_t q = 0; q < kz; ++q) sum += A(i, q) * t[c * kz + q];
        B(i, c) = sum;
      }
    const float d = criterion - previous - tolerance;
    previous = criterion;
    if (d <= 0.0f) {
      constexpr int kWeakToStop = 4;  // iterations in a row without a real rise
      if (++weak == kWeakToStop) {
        res.iterations = it;
        break;
      }
    } else {
      weak = 0;
    }
  }
  if (normalize)
    for (std::size_t j = 0; j < kz; ++j)
      for (std::size_t i = 0; i < nz; ++i) B(i, j) = B(i, j) * h[i];
  return res;
}

void varimaxReport(eng::TextOut& out, int k, const VarimaxResult& r) {
  out.write("(/,/,/,'Simultaneous VARIMAX rotation of',I2,'-dimensional solution.')", {k});
  if (r.code == kEigenFailed)
    out.write(
        "(/,/,' *** WARNING: Varimax rotation failed to stabilize',/,"
        "' after 30 iterations; subroutine HTDQL terminated.',/)",
        {});
}

}  // namespace fw::nms
