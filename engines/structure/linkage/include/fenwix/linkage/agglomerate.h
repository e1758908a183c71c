// Hierarchical agglomeration by the combinatorial (Lance-Williams) update: from
// n singletons and their squared distances, fuse the closest pair n - 1 times.
// The closest pair is the first minimum in the scan order of the upper triangle
// (lowest first item, then lowest second item); a nearest-neighbour list per item
// kept in a heap finds that same pair without scanning the whole triangle each
// cycle. Each fusion keeps the lower item number, so a cluster is named by its
// lowest item; the level of a fusion is the running total of half the fused
// distances (single precision), so levels never fall while distances are not
// negative. Items are 0-based here; the files and reports add 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw::linkage {

// Linkage codes as the engine receives them (the settings record keeps them 0-based).
enum class Method : int {
  NearestNeighbor = 1,
  FarthestNeighbor = 2,
  Median = 3,
  GroupAverage = 4,
  Centroid = 5,
  Ward = 6,
  FlexibleBeta = 7,
  McQuitty = 8,
};

constexpr bool isKnownMethod(int code) { return code >= 1 && code <= 8; }
// The one conversion from the settings record's 0-based code.
constexpr Method methodFromGuiCode(int guiCode) { return static_cast<Method>(guiCode + 1); }

// Squared distances among n items, the pairs i < j kept row by row (row i holds
// j = i+1 .. n-1 contiguously). at() takes the two items in either order.
class UpperTriangle {
 public:
  UpperTriangle() = default;
  explicit UpperTriangle(int n);
  int items() const { return n_; }
  // Precondition: 0 <= i < j < items().
  std::size_t index(int i, int j) const {
    const auto ui = static_cast<std::size_t>(i);
    return ui * (2 * static_cast<std::size_t>(n_) - ui - 1) / 2 +
           static_cast<std::size_t>(j - i - 1);
  }
  float& at(int i, int j) { return v_[i < j ? index(i, j) : index(j, i)]; }
  float at(int i, int j) const { return v_[i < j ? index(i, j) : index(j, i)]; }
  std::vector<float>& values() { return v_; }

 private:
  int n_ = 0;
  std::vector<float> v_;
};

// The Lance-Williams coefficients of one update (ap, aq, b, g), formed in single
// precision from the cluster sizes before the fusion.
struct Coefficients {
  float ap = 0.5f, aq = 0.5f, b = 0.0f, g = 0.0f;
};
Coefficients coefficients(Method m, float beta, int np, int nq, int nk);

// The data behind centroid distances recomputed from the items' values (the
// centroid method with the Jaccard measure): p values per item, row by row, and
// the item totals. The fused cluster's row accumulates its members' sum.
struct CentroidData {
  int p = 0;
  std::vector<float> x;
  std::vector<double> totals;
};

struct Fusion {
  int p = 0, q = 0;    // surviving and absorbed cluster, p < q
  int np = 0, nq = 0;  // their sizes before the fusion
  float distance = 0;  // the fused pair's distance
  float level = 0;     // the running objective after the fusion
};

class Agglomeration {
 public:
  // `d` holds the squared distances; with `centroid` set, the distances of a fused
  // cluster are recomputed from the data instead of the formula.
  Agglomeration(UpperTriangle d, Method method, float beta, CentroidData* centroid = nullptr);

  int items() const { return n_; }
  int cyclesLeft() const { return n_ - 1 - cycle_; }

  // One cycle: the closest pair, the objective, the distance update, the join of
  // the chains and sizes and the depths of the new cluster's members. False when
  // no pair is left, or when an updated distance is not a finite single (the
  // run then stops; `nonFinite()` tells which).
  bool step(Fusion& out);
  bool nonFinite() const { return nonFinite_; }

  // The order chain: next[i] is the member that follows i in its cluster's list,
  // -1 for the last. After the last cycle, walking it from item 0 gives the leaves.
  const std::vector<int>& next() const { return next_; }
  const std::vector<int>& sizes() const { return size_; }  // 0 once absorbed
  const std::vector<int>& depths() const { return depth_; }
  bool active(int i) const { return size_[i] != 0; }
  float distance(int i, int j) const { return d_.at(i, j); }
  // Visits the members of cluster c in chain order.
  template <class F>
  void forEachMember(int c, F&& f) const {
    for (int m = c; m >= 0; m = next_[m]) f(m);
  }

 private:
  // The closest active pair (i, nn[i]) with the lowest i among the minima.
  bool closest(int& p, int& q);
  void rescan(int i);
  void update(int p, int q, int np, int nq);
  void renew(int p, int q);

  // Indexed binary heap of the rows that still have a partner to their right,
  // ordered by (mind, item).
  bool before(int a, int b) const { return mind_[a] < mind_[b] || (mind_[a] == mind_[b] && a < b); }
  void heapPush(int i);
  void heapRemove(int i);
  void heapFix(int i);
  void siftUp(std::size_t k);
  void siftDown(std::size_t k);

  int n_ = 0;
  int cycle_ = 0;
  UpperTriangle d_;
  Method method_;
  float beta_;
  CentroidData* centroid_;
  float objective_ = 0.0f;
  bool nonFinite_ = false;

  std::vector<int> size_, next_, tail_, depth_;
  std::vector<int> succ_, pred_;  // active items as a list, in item order
  std::vector<int> nn_;           // row's nearest partner to its right
  std::vector<float> mind_;       // its distance: exact, or a lower bound when dirty
  std::vector<std::uint8_t> dirty_;
  std::vector<int> heap_, pos_;  // pos_ -1 when not in the heap
};

}  // namespace fw::linkage
