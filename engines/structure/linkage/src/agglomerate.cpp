// The agglomeration kernel (see agglomerate.h). The closest pair is found through
// a nearest-neighbour record per row (the lowest partner j > i at the row's least
// distance) in a heap ordered by (distance, row), after Mullner's generic
// algorithm (fastcluster). A row whose record may have gone stale keeps its old
// distance as a lower bound and is marked dirty; it is rescanned only when it
// reaches the top. A clean top row then holds the least distance with the lowest
// row and the lowest partner, which is the first minimum of the row-by-row scan.
#include "fenwix/linkage/agglomerate.h"

#include <cmath>
#include <utility>

namespace fw::linkage {

UpperTriangle::UpperTriangle(int n)
    : n_(n), v_(n > 1 ? static_cast<std::size_t>(n) * (n - 1) / 2 : 0) {}

Coefficients coefficients(Method m, float beta, int np, int nq, int nk) {
  Coefficients c;
  const float fp = static_cast<float>(np), fq = static_cast<float>(nq), fk = static_cast<float>(nk);
  switch (m) {
    case Method::NearestNeighbor:
      c.g = -0.5f;
      break;
    case Method::FarthestNeighbor:
      c.g = 0.5f;
      break;
    case Method::Median:
      c.b = -0.25f;
      break;
    case Method::GroupAverage:
      c.ap = fp / (fp + fq);
      c.aq = fq / (fp + fq);
      break;
    case Method::Centroid:
      c.ap = fp / (fp + fq);
      c.aq = fq / (fp + fq);
      c.b = -(c.ap * c.aq);
      break;
    case Method::Ward: {
      const float t = fk + fp + fq;
      c.ap = (fk + fp) / t;
      c.aq = (fk + fq) / t;
      c.b = -fk / t;
      break;
    }
    case Method::FlexibleBeta:
      c.ap = (1.0f - beta) / 2.0f;
      c.aq = c.ap;
      c.b = beta;
      break;
    case Method::McQuitty:
      break;
  }
  return c;
}

Agglomeration::Agglomeration(UpperTriangle d, Method method, float beta, CentroidData* centroid)
    : n_(d.items()), d_(std::move(d)), method_(method), beta_(beta), centroid_(centroid) {
  const auto un = static_cast<std::size_t>(n_);
  size_.assign(un, 1);
  next_.assign(un, -1);
  depth_.assign(un, 0);
  tail_.resize(un);
  succ_.resize(un);
  pred_.resize(un);
  for (int i = 0; i < n_; ++i) {
    tail_[i] = i;
    succ_[i] = i + 1 < n_ ? i + 1 : -1;
    pred_[i] = i - 1;
  }
  nn_.assign(un, -1);
  mind_.assign(un, 0.0f);
  dirty_.assign(un, 0);
  pos_.assign(un, -1);
  heap_.reserve(un);
  for (int i = 0; i + 1 < n_; ++i) {
    rescan(i);
    heapPush(i);
  }
}

// Row i afresh: the first least distance among the active partners to its right.
void Agglomeration::rescan(int i) {
  int best = -1;
  float m = 0.0f;
  for (int j = succ_[i]; j >= 0; j = succ_[j]) {
    const float v = d_.values()[d_.index(i, j)];
    if (best < 0 || v < m) {
      best = j;
      m = v;
    }
  }
  nn_[i] = best;
  mind_[i] = m;
  dirty_[i] = 0;
}

bool Agglomeration::closest(int& p, int& q) {
  while (!heap_.empty()) {
    const int i = heap_.front();
    if (!dirty_[i]) {
      p = i;
      q = nn_[i];
      return true;
    }
    rescan(i);
    if (nn_[i] < 0)
      heapRemove(i);
    else
      heapFix(i);
  }
  return false;
}

bool Agglomeration::step(Fusion& out) {
  if (cycle_ >= n_ - 1) return false;
  int p = 0, q = 0;
  if (!closest(p, q)) return false;
  const float dpq = mind_[p];
  objective_ = objective_ + 0.5f * dpq;
  out.p = p;
  out.q = q;
  out.np = size_[p];
  out.nq = size_[q];
  out.distance = dpq;
  out.level = objective_;

  update(p, q, out.np, out.nq);
  if (nonFinite_) return false;

  // Join: q's list follows p's list.
  next_[tail_[p]] = q;
  tail_[p] = tail_[q];
  size_[p] += size_[q];
  size_[q] = 0;
  for (int m = p; m >= 0; m = next_[m]) ++depth_[m];

  // q leaves the active list and the heap; the neighbour records follow.
  const int a = pred_[q], b = succ_[q];
  if (a >= 0) succ_[a] = b;
  if (b >= 0) pred_[b] = a;
  if (pos_[q] >= 0) heapRemove(q);
  renew(p, q);
  ++cycle_;
  return true;
}

// The new distances of cluster p to every other active cluster k.
void Agglomeration::update(int p, int q, int np, int nq) {
  if (method_ == Method::Centroid && centroid_ != nullptr) {
    CentroidData& c = *centroid_;
    const auto row = [&](int i) { return c.x.data() + static_cast<std::size_t>(i) * c.p; };
    float* xp = row(p);
    const float* xq = row(q);
    for (int j = 0; j < c.p; ++j) xp[j] += xq[j];
    c.totals[p] += c.totals[q];
    const double m = static_cast<double>(np) + nq;
    for (int k = 0; k < n_; ++k) {
      if (k == p || k == q || size_[k] == 0) continue;
      const double nk = size_[k];
      const float* xk = row(k);
      double s = 0.0;
      for (int j = 0; j < c.p; ++j) s += std::fabs(xk[j] / nk - xp[j] / m);
      const double r = s / (c.totals[k] / nk + c.totals[p] / m);
      const float v = static_cast<float>(r * r);
      if (!std::isfinite(v)) nonFinite_ = true;
      d_.at(k, p) = v;
    }
    return;
  }
  const long double dpq = d_.at(p, q);
  Coefficients c = coefficients(method_, beta_, np, nq, 0);
  for (int k = 0; k < n_; ++k) {
    if (k == p || k == q || size_[k] == 0) continue;
    if (method_ == Method::Ward) c = coefficients(method_, beta_, np, nq, size_[k]);
    const long double dkp = d_.at(k, p), dkq = d_.at(k, q);
    // Extended precision, rounded once to single when stored.
    const long double r =
        static_cast<long double>(c.ap) * dkp + static_cast<long double>(c.aq) * dkq +
        static_cast<long double>(c.b) * dpq + static_cast<long double>(c.g) * std::fabs(dkp - dkq);
    const float v = static_cast<float>(r);
    if (!std::isfinite(v)) nonFinite_ = true;
    d_.at(k, p) = v;
  }
}

// The neighbour records after p absorbed q. Only the distances to p changed, and
// the pairs with q are gone.
void Agglomeration::renew(int p, int q) {
  for (int i = 0; i < p; ++i) {
    if (size_[i] == 0) continue;
    const float v = d_.values()[d_.index(i, p)];
    const bool lost = nn_[i] == p || nn_[i] == q;
    if (v < mind_[i] || (v == mind_[i] && !dirty_[i] && (lost || p < nn_[i]))) {
      const bool lower = v < mind_[i];
      nn_[i] = p;
      mind_[i] = v;
      dirty_[i] = 0;
      if (lower) heapFix(i);
    } else if (lost) {
      dirty_[i] = 1;  // the old distance stays a lower bound of the row
    }
  }
  for (int i = p + 1; i < q; ++i)
    if (size_[i] != 0 && nn_[i] == q) dirty_[i] = 1;
  rescan(p);
  if (nn_[p] < 0)
    heapRemove(p);
  else
    heapFix(p);
}

void Agglomeration::heapPush(int i) {
  pos_[i] = static_cast<int>(heap_.size());
  heap_.push_back(i);
  siftUp(heap_.size() - 1);
}

void Agglomeration::heapRemove(int i) {
  const auto k = static_cast<std::size_t>(pos_[i]);
  const int last = heap_.back();
  heap_.pop_back();
  pos_[i] = -1;
  if (last == i) return;
  heap_[k] = last;
  pos_[last] = static_cast<int>(k);
  siftUp(k);
  siftDown(static_cast<std::size_t>(pos_[last]));
}

void Agglomeration::heapFix(int i) {
  const auto k = static_cast<std::size_t>(pos_[i]);
  siftUp(k);
  siftDown(static_cast<std::size_t>(pos_[i]));
}

void Agglomeration::siftUp(std::size_t k) {
  const int x = heap_[k];
  while (k > 0) {
    const std::size_t parent = (k - 1) / 2;
    if (!before(x, heap_[parent])) break;
    heap_[k] = heap_[parent];
    pos_[heap_[k]] = static_cast<int>(k);
    k = parent;
  }
  heap_[k] = x;
  pos_[x] = static_cast<int>(k);
}

void Agglomeration::siftDown(std::size_t k) {
  const int x = heap_[k];
  const std::size_t n = heap_.size();
  for (;;) {
    std::size_t c = 2 * k + 1;
    if (c >= n) break;
    if (c + 1 < n && before(heap_[c + 1], heap_[c])) ++c;
    if (!before(heap_[c], x)) break;
    heap_[k] = heap_[c];
    pos_[heap_[k]] = static_cast<int>(k);
    k = c;
  }
  heap_[k] = x;
  pos_[x] = static_cast<int>(k);
}

}  // namespace fw::linkage
