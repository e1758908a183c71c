// Species-area curve kernels: the three-generator random numbers that choose the
// subsets, the rule that decides between enumerating every subset of a size and
// drawing random ones, the subsets themselves, a subset's composite and species
// count, the statistics of one subset size and the jackknife estimates of the
// total number of species. Rows are 0-based here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fenwix/engine/dataview.h"
#include "fenwix/formats/moments.h"

namespace fw::structure::accum {

// Uniform numbers in [0, 1) from three multiplicative congruential generators
// combined (Wichmann & Hill 1982, Appl. Stat. 31: 188-190), started from fixed
// states so that every run on the same data draws the same subsets. The states
// kept for the next draw are the new values plus 1, 3 and 7.
class WhRand {
 public:
  // The generators' values behind the last number drawn (before the first number,
  // the fixed starting states less 1, 3 and 7).
  struct State {
    std::uint32_t x = 0, y = 0, z = 0;
  };

  WhRand();
  // Draws on from `from`: the numbers that follow the number `from` was taken after.
  // The first block holds about `wanted` numbers (the later ones are full), for a
  // caller that knows how many it will draw.
  explicit WhRand(State from, int wanted = 2 * kLanes);
  // The values after `count` numbers from the fixed starting states, found by jumping.
  static State at(std::uint64_t count);

  float next() {
    if (pos_ == end_) refill();
    return u_[pos_++];
  }
  // The numbers ready to be drawn (at least one), and how many of them were drawn.
  std::span<const float> window() {
    if (pos_ == end_) refill();
    return {u_ + pos_, static_cast<std::size_t>(end_ - pos_)};
  }
  void consumed(std::size_t count) { pos_ += static_cast<int>(count); }
  // The states after the last number drawn.
  std::int32_t x() const { return state(vx_, 1); }
  std::int32_t y() const { return state(vy_, 3); }
  std::int32_t z() const { return state(vz_, 7); }
  State values() const { return {vx_[pos_ - 1], vy_[pos_ - 1], vz_[pos_ - 1]}; }

 private:
  // Each generator's new value is v' = a (v + c) mod m, with c = 1, 3 or 7 added to
  // the value before; the numbers are made a block at a time, kLanes sequences side
  // by side, each jumping kLanes steps, so that the chains of multiplications and
  // remainders overlap. The values, and so the numbers, are those made one by one.
  static constexpr int kBlock = 256;
  static constexpr int kLanes = 8;
  void refill();
  std::int32_t state(const std::uint32_t* v, std::int32_t c) const {
    return static_cast<std::int32_t>(v[pos_ - 1]) + c;
  }

  int pos_ = kBlock, end_ = kBlock;
  int size_ = kBlock;  // of the next block: a multiple of kLanes, at most kBlock
  // The values behind the numbers of the block; before the first block, the last
  // entries hold the starting states less 1, 3 and 7.
  std::uint32_t vx_[kBlock], vy_[kBlock], vz_[kBlock];
  float u_[kBlock];
};

// The generator's numbers from the fixed starting states, read in order, made ahead
// a chunk at a time on helper threads (each chunk from its place in the stream, the
// generators jumping there), or on the reading thread when there are no helpers.
class WhStream {
 public:
  explicit WhStream(int helpers);
  ~WhStream();
  WhStream(const WhStream&) = delete;
  WhStream& operator=(const WhStream&) = delete;

  float next() {
    if (pos_ == kChunk) advance();
    return data_[pos_++];
  }
  std::span<const float> window() {
    if (pos_ == kChunk) advance();
    return {data_ + pos_, static_cast<std::size_t>(kChunk - pos_)};
  }
  void consumed(std::size_t count) { pos_ += static_cast<int>(count); }
  // The numbers read so far.
  std::uint64_t read() const { return static_cast<std::uint64_t>(chunk_) * kChunk + pos_; }

 private:
  static constexpr int kChunk = 1 << 18;
  static constexpr int kRing = 16;
  void advance();
  void helping();

  const float* data_ = nullptr;
  int pos_ = kChunk;
  std::int64_t chunk_ = -1;  // the chunk being read
  std::vector<float> ring_;  // kRing chunks
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// Sizes whose number of subsets reaches this are sampled instead of enumerated.
inline constexpr double kEnumerationLimit = 2000.0;
inline constexpr int kRandomSubsets = 500;

// The number of subsets of size m among n, C(n, m), kept while it stays below the
// limit: once it reaches the limit it is no longer updated, and every later size
// is sampled too (the subsets of the middle sizes would be too many).
class SubsetCount {
 public:
  // Moves to size m (called for m = 1, 2, ... in turn); true when every subset of
  // size m is to be enumerated.
  bool enumerate(int m, int n);
  double value() const { return k_; }

 private:
  double k_ = 1.0;
};

// The first subset of size m in lexicographic order: 0, 1, ..., m-1.
void firstSubset(std::span<int> rows);
// The next subset of size rows.size() among n rows in lexicographic order; false
// after the last.
bool nextSubset(std::span<int> rows, int n);
// A random subset of m rows among n: t = m rows drawn (or, when 2m > n, t = n - m
// rows drawn and the subset is the rest, in ascending order). A row is drawn as
// floor(n u) + 1, u drawn again while the row is taken or beyond n. `marks` is
// work space of n + 1 entries; `rows` receives the m rows.
void drawSubset(WhRand& g, int n, int m, std::vector<char>& marks, std::vector<int>& rows);

// drawSubset's draws among n rows with the taken rows stamped, so that nothing is
// cleared between subsets. `pick` draws one subset of size m and appends the t rows it
// draws to `picked`, in draw order (t = m, or n - m when 2m > n); the subset is those
// rows, or else the rows not drawn, which `rest` lists in ascending order.
class SubsetDraws {
 public:
  explicit SubsetDraws(int n);
  template <class Generator, class Rows>
  int pick(Generator& g, int m, Rows& picked) {
    begin();
    const int t = 2 * m > n_ ? n_ - m : m;
    const std::size_t at = picked.size();
    picked.resize(at + static_cast<std::size_t>(t));
    int* const out = picked.data() + at;
    std::uint32_t* const stamp = stamp_.data();
    const std::uint32_t now = now_;
    const auto scale = static_cast<float>(n_);
    // Every draw is stored and counted only when its row was free, with no branch on
    // the outcome; the numbers are read from the generator's window with local cursors.
    for (int drawn = 0; drawn < t;) {
      const std::span<const float> u = g.window();
      std::size_t k = 0;
      for (; k < u.size() && drawn < t; ++k) {
        const int r = static_cast<int>(scale * u[k]);
        const int fresh = stamp[r] != now;
        stamp[r] = now;
        out[drawn] = r;
        drawn += fresh;
      }
      g.consumed(k);
    }
    return t;
  }
  void rest(std::span<const int> drawn, std::vector<int>& rows);

 private:
  // Stamps row n too: floor(n u) = n is drawn again like a taken row.
  void begin();
  int n_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t now_ = 0;
};

// The composite of the listed rows of x (items = rows of the matrix): each
// column's sum of positive values over the rows (in list order, single precision)
// divided by the number of rows. Returns the number of columns with a positive
// value (the subset's species count).
int composite(const fw::eng::DataView& x, std::span<const int> rows, std::span<float> out);

// The positive parts of a matrix's values, row by row, each row padded with zeros to
// a whole number of eight-float groups, for composites of many subsets: the same sums
// as `composite` (each column's values added in the order of the list), with the
// columns' sums kept in registers a group of columns at a time.
class PositiveRows {
 public:
  explicit PositiveRows(const fw::eng::DataView& x);
  int composite(std::span<const int> rows, std::span<float> out) const;
  // The composites of several subsets (p values each, one after another, into `out`) and
  // their species counts, each as `composite` gives it. The columns go a group at a time
  // over all the subsets, so that the part of the rows in use stays in the core's cache
  // when the whole matrix does not.
  void composites(std::span<const std::span<const int>> subsets, std::span<float> out,
                  std::span<int> species) const;

 private:
  int p_;
  std::size_t stride_;
  std::vector<float> rows_;
};

// Sums over the subsets of one size: the species counts and distances of the subsets, each
// with its mean and spread taken subset by subset (Welford), so that a spread far below the
// values themselves keeps its digits and never comes out negative.
class SizeSums {
 public:
  void add(int species, float distance);
  int count() const { return count_; }

  struct Stats {
    float avgSpecies = 0, sdSpecies = 0, avgDistance = 0, sdDistance = 0;
  };
  // Means and sample standard deviations (0 for fewer than 2 subsets).
  Stats stats() const;

 private:
  float speciesSum_ = 0.0f;
  int count_ = 0;
  fw::stats::RunningSpread species_, distance_;
};

// First- and second-order jackknife estimates of the total number of species
// from the numbers of species in exactly one (Q1) and two (Q2) rows (Burnham &
// Overton 1979, Ecology 60: 927-936; Palmer 1990, Ecology 71: 1195-1198).
struct Jackknife {
  float observed = 0;  // columns with a positive value in some row
  int emptyColumns = 0;
  float q1 = 0, q2 = 0;
  float first = 0;
  std::optional<float> second;  // none with a single row: n(n - 1) = 0
};
Jackknife jackknife(const fw::eng::DataView& x);

}  // namespace fw::structure::accum
