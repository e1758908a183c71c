// Varimax rotation and its eigenanalysis: HTDQL is the common symmetric eigen
// routine in its tolerance form, in single precision, descending.
#include "fenwix/nms/varimax.h"

#include <cmath>
#include <limits>
#include <vector>

#include "fenwix/engine/eigen.h"

namespace fw::nms {

int htdql(int n, std::span<const float> s, std::span<float> values, std::span<float> vectors,
          float eps, float tol2) {
  if (n < 1 || s.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
    return kEigenFailed;
  const auto nn = static_cast<std::size_t>(n);
  if (vectors.size() < nn * nn) return kEigenFailed;
  for (std::size_t j = 0; j < nn; ++j)
    for (std::size_t i = j; i < nn; ++i) vectors[j * nn + i] = s[j * nn + i];
  const eng::EigControl<float> control{eps, tol2};
  return eng::symmetricEigen<eng::EigForm::Tolerance, float>(n, vectors, values, control).ok()
             ? 0
             : kEigenFailed;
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
