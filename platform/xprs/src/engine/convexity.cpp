// The convexity test. sense * Q is split into the blocks of columns that its off-diagonal terms
// connect; Q is semidefinite exactly when every block is. A diagonal entry that is negative, or
// zero in a row with an off-diagonal term, shows at once that Q is not, whatever Q's size. A block
// whose rows are all diagonally dominant is semidefinite by Gershgorin's theorem, which settles a
// diagonal or dominant objective in one pass. Any other block B is scaled to unit diagonal,
// S = D^-1/2 B D^-1/2 with D B's diagonal, and S + shift * I is factorised, L D L^T: B is
// semidefinite within the shift exactly when every pivot is positive. The scaling makes the
// verdict independent of the scale of each column, so that a small indefinite block is not hidden
// by a large one elsewhere; the shift keeps a singular but semidefinite block such as that of
// (x - y)^2 from failing on a rounding error. A banded block keeps its column order, within whose
// envelope the factors stay; any other gets Eigen's fill-reducing order. Even so the factors of
// some sparse blocks (that of a random graph's Laplacian) fill in to a dense matrix: the size of L
// and the work are counted from the elimination tree before any number is computed, and a block
// beyond the budget is left unsettled rather than guessed.

#include "convexity.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace xprs_engine {
namespace {

// Relative to the unit diagonal of a scaled block: each column's own diagonal entry.
constexpr double kRelativeShift = 1e-9;
// Column order is kept while the envelope holds at most this many entries per entry of the block.
constexpr double kEnvelopePerEntry = 4.0;

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

struct Term {
  int row;  // positions in the block, row <= col
  int col;
  double value;
};

// Columns with non-zero terms, numbered in column order, and the blocks their terms connect.
class Blocks {
 public:
  explicit Blocks(const std::vector<xprs_impl::QuadTerm>& terms) {
    int last = -1;
    for (const auto& term : terms) {
      last = std::max({last, term.col1, term.col2});
    }
    position_.assign(static_cast<std::size_t>(last + 1), -1);
    for (const auto& term : terms) {
      if (term.coef != 0.0) {
        position_[static_cast<std::size_t>(term.col1)] =
            position_[static_cast<std::size_t>(term.col2)] = 0;
      }
    }
    for (int& position : position_) {
      if (position == 0) {
        position = count_++;
      }
    }
    parent_.resize(static_cast<std::size_t>(count_));
    std::iota(parent_.begin(), parent_.end(), 0);
    for (const auto& term : terms) {
      if (term.coef != 0.0) {
        unite(position(term.col1), position(term.col2));
      }
    }
  }
  int count() const { return count_; }
  int position(int col) const { return position_[static_cast<std::size_t>(col)]; }
  // The block of a column's position, as the position of one of its members.
  int blockOf(int position) {
    int root = position;
    while (parent_[static_cast<std::size_t>(root)] != root) {
      root = parent_[static_cast<std::size_t>(root)];
    }
    while (parent_[static_cast<std::size_t>(position)] != root) {
      position = std::exchange(parent_[static_cast<std::size_t>(position)], root);
    }
    return root;
  }

 private:
  void unite(int a, int b) {
    a = blockOf(a);
    b = blockOf(b);
    if (a != b) {
      parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
  }
  std::vector<int> position_;
  std::vector<int> parent_;
  int count_ = 0;
};

// The diagonal of positions in order, positive throughout, or none where it shows that the terms
// are not semidefinite: an entry below zero, or a zero one, which has an off-diagonal term in its
// row (each position has a non-zero term) and so a 2 x 2 minor below zero.
std::optional<std::vector<double>> semidefiniteDiagonal(const std::vector<Term>& terms, int count) {
  std::vector<double> diagonal(static_cast<std::size_t>(count), 0.0);
  for (const Term& term : terms) {
    if (term.row == term.col) {
      diagonal[static_cast<std::size_t>(term.row)] += term.value;
    }
  }
  if (std::any_of(diagonal.begin(), diagonal.end(), [](double entry) { return entry <= 0.0; })) {
    return std::nullopt;
  }
  return diagonal;
}

// Whether the rows of positions in order all have a diagonal at least the sum of their
// off-diagonal magnitudes.
std::vector<char> dominantRows(const std::vector<Term>& terms,
                               const std::vector<double>& diagonal) {
  std::vector<double> offDiagonal(diagonal.size(), 0.0);
  for (const Term& term : terms) {
    if (term.row != term.col) {
      offDiagonal[static_cast<std::size_t>(term.row)] += std::abs(term.value);
      offDiagonal[static_cast<std::size_t>(term.col)] += std::abs(term.value);
    }
  }
  std::vector<char> dominant(diagonal.size());
  for (std::size_t i = 0; i < dominant.size(); ++i) {
    dominant[i] = diagonal[i] >= offDiagonal[i];
  }
  return dominant;
}

// The upper triangle of one block + shift * I, its members numbered in column order.
Matrix shiftedBlock(const std::vector<Term>& terms, int size, double shift) {
  std::vector<int> perColumn(static_cast<std::size_t>(size), 1);  // the diagonal
  for (const Term& term : terms) {
    if (term.row != term.col) {
      ++perColumn[static_cast<std::size_t>(term.col)];
    }
  }
  Matrix block(size, size);
  block.reserve(perColumn);
  for (int j = 0; j < size; ++j) {
    block.insert(j, j) = shift;
  }
  for (const Term& term : terms) {
    block.coeffRef(term.row, term.col) += term.value;
  }
  block.makeCompressed();
  return block;
}

// Entries within the rows' reach back to their first entry, the most natural-order factors hold.
double envelope(const Matrix& upper) {
  double entries = 0.0;
  for (int j = 0; j < upper.outerSize(); ++j) {
    const int first = upper.innerIndexPtr()[upper.outerIndexPtr()[j]];
    entries += j - first + 1;
  }
  return entries;
}

// The block in the order it is factorised in: a banded block keeps its own, any other takes Eigen's
// fill-reducing order (AMD), symmetrically permuted.
Matrix ordered(Matrix upper) {
  if (envelope(upper) <= kEnvelopePerEntry * static_cast<double>(upper.nonZeros())) {
    return upper;
  }
  const Matrix full = upper.selfadjointView<Eigen::Upper>();
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
  Eigen::AMDOrdering<int>()(full, order);
  Matrix permuted(upper.rows(), upper.cols());
  permuted.selfadjointView<Eigen::Upper>() =
      upper.selfadjointView<Eigen::Upper>().twistedBy(order.inverse());
  return permuted;
}

enum class Pivots { Positive, NotPositive, TooLarge, Stopped };

// The budget's poll, made once per kWorkPerPoll units of work, and the operations left.
class Allowance {
 public:
  explicit Allowance(const ConvexityBudget& budget)
      : stop_(budget.stop), operationsLeft_(budget.mostOperations) {}

  bool stopNow() { return stop_ && stop_(); }
  // Whether the poll asks to stop, after work more units of work.
  bool stopAfter(double work) {
    sinceLastPoll_ += work;
    if (sinceLastPoll_ < kWorkPerPoll) {
      return false;
    }
    sinceLastPoll_ = 0.0;
    return stopNow();
  }
  // Takes operations from what is left, if that much is left.
  bool take(double operations) {
    if (operations > operationsLeft_) {
      return false;
    }
    operationsLeft_ -= operations;
    return true;
  }

 private:
  static constexpr double kWorkPerPoll = 1 << 18;
  const std::function<bool()>& stop_;
  double operationsLeft_;
  double sinceLastPoll_ = 0.0;
};

// The elimination tree of an upper triangle: each column's parent, -1 for a root.
std::vector<int> eliminationTree(const Matrix& upper) {
  const auto n = static_cast<std::size_t>(upper.cols());
  std::vector<int> parent(n, -1);
  std::vector<int> ancestor(n, -1);  // a shortcut up the tree built so far
  for (int k = 0; k < upper.outerSize(); ++k) {
    for (Matrix::InnerIterator it(upper, k); it; ++it) {
      for (int i = it.row(); i != -1 && i < k;) {
        const int next = ancestor[static_cast<std::size_t>(i)];
        ancestor[static_cast<std::size_t>(i)] = k;
        if (next == -1) {
          parent[static_cast<std::size_t>(i)] = k;
        }
        i = next;
      }
    }
  }
  return parent;
}

// Where each column of the factor L starts and the size of the whole, as predicted before any
// number is computed.
struct FactorShape {
  std::vector<int> parent;
  std::vector<std::size_t> start;  // one more than columns
  double operations = 0.0;         // multiply-adds of the factorisation
};

// The shape of L, counted along the rows' paths up the elimination tree; TooLarge as soon as L
// would hold more than mostEntries below its diagonal.
Pivots predictShape(const Matrix& upper, std::size_t mostEntries, Allowance& allowance,
                    FactorShape& shape) {
  const auto n = static_cast<std::size_t>(upper.cols());
  shape.parent = eliminationTree(upper);
  std::vector<std::size_t> count(n, 0);
  std::vector<int> visited(n, -1);  // by the row last counted
  std::size_t entries = 0;
  for (int k = 0; k < upper.outerSize(); ++k) {
    const std::size_t before = entries;
    visited[static_cast<std::size_t>(k)] = k;
    for (Matrix::InnerIterator it(upper, k); it; ++it) {
      for (int i = it.row(); visited[static_cast<std::size_t>(i)] != k;
           i = shape.parent[static_cast<std::size_t>(i)]) {
        ++count[static_cast<std::size_t>(i)];
        visited[static_cast<std::size_t>(i)] = k;
        ++entries;
      }
    }
    if (entries > mostEntries) {
      return Pivots::TooLarge;
    }
    if (allowance.stopAfter(static_cast<double>(entries - before + 1))) {
      return Pivots::Stopped;
    }
  }
  shape.start.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    shape.start[j + 1] = shape.start[j] + count[j];
    shape.operations += 0.5 * static_cast<double>(count[j]) * static_cast<double>(count[j] + 1);
  }
  return allowance.take(shape.operations) ? Pivots::Positive : Pivots::TooLarge;
}

// L D L^T of upper row by row (each row of L solves a triangular system on the rows before it),
// until a pivot is not positive.
Pivots positivePivots(const Matrix& upper, const FactorShape& shape, Allowance& allowance) {
  const auto n = static_cast<std::size_t>(upper.cols());
  std::vector<int> rowOf(shape.start.back());
  std::vector<double> value(shape.start.back());
  std::vector<std::size_t> filled(n, 0);  // entries of each column computed so far
  std::vector<double> pivot(n);
  std::vector<double> work(n, 0.0);  // the row being solved, dense
  std::vector<int> pattern(n);       // its non-zeros, in the order they are eliminated
  std::vector<int> visited(n, -1);
  for (int k = 0; k < upper.outerSize(); ++k) {
    // The row's non-zeros: the columns on the paths from its entries up to k.
    std::size_t top = n;
    visited[static_cast<std::size_t>(k)] = k;
    for (Matrix::InnerIterator it(upper, k); it; ++it) {
      work[static_cast<std::size_t>(it.row())] += it.value();
      std::size_t length = 0;
      for (int i = it.row(); visited[static_cast<std::size_t>(i)] != k;
           i = shape.parent[static_cast<std::size_t>(i)]) {
        pattern[length++] = i;
        visited[static_cast<std::size_t>(i)] = k;
      }
      while (length > 0) {
        pattern[--top] = pattern[--length];
      }
    }
    double diagonal = std::exchange(work[static_cast<std::size_t>(k)], 0.0);
    double operations = 0.0;
    for (; top < n; ++top) {
      const auto i = static_cast<std::size_t>(pattern[top]);
      const double y = std::exchange(work[i], 0.0);
      const std::size_t end = shape.start[i] + filled[i];
      for (std::size_t p = shape.start[i]; p < end; ++p) {
        work[static_cast<std::size_t>(rowOf[p])] -= value[p] * y;
      }
      operations += static_cast<double>(filled[i]);
      const double entry = y / pivot[i];
      diagonal -= entry * y;
      rowOf[end] = k;
      value[end] = entry;
      ++filled[i];
    }
    // Not positive, or not a number.
    if (!(diagonal > 0.0)) {
      return Pivots::NotPositive;
    }
    pivot[static_cast<std::size_t>(k)] = diagonal;
    if (allowance.stopAfter(operations + 1.0)) {
      return Pivots::Stopped;
    }
  }
  return Pivots::Positive;
}

// Whether an ordered block is positive definite, within what the budget allows.
Pivots positiveDefinite(const Matrix& upper, std::size_t mostEntries, Allowance& allowance) {
  FactorShape shape;
  const Pivots predicted = predictShape(upper, mostEntries, allowance, shape);
  if (predicted != Pivots::Positive) {
    return predicted;
  }
  return positivePivots(upper, shape, allowance);
}

struct UndecidedBlock {
  int size = 0;
  std::vector<Term> terms;  // numbered within the block, in column order, scaled to unit diagonal
};

// The blocks with a row that is not dominant, each scaled by D^-1/2 on both sides.
std::vector<UndecidedBlock> undecidedBlocks(const std::vector<Term>& terms,
                                            const std::vector<double>& diagonal, Blocks& blocks) {
  constexpr int kDecided = -1;
  constexpr int kUnnumbered = -2;
  const std::vector<char> dominant = dominantRows(terms, diagonal);
  std::vector<int> number(static_cast<std::size_t>(blocks.count()), kDecided);  // by block root
  for (int p = 0; p < blocks.count(); ++p) {
    if (dominant[static_cast<std::size_t>(p)] == 0) {
      number[static_cast<std::size_t>(blocks.blockOf(p))] = kUnnumbered;
    }
  }
  std::vector<UndecidedBlock> undecided;
  std::vector<int> within(static_cast<std::size_t>(blocks.count()));
  for (int p = 0; p < blocks.count(); ++p) {
    int& block = number[static_cast<std::size_t>(blocks.blockOf(p))];
    if (block == kDecided) {
      continue;
    }
    if (block == kUnnumbered) {
      block = static_cast<int>(undecided.size());
      undecided.emplace_back();
    }
    within[static_cast<std::size_t>(p)] = undecided[static_cast<std::size_t>(block)].size++;
  }
  if (undecided.empty()) {
    return undecided;
  }
  std::vector<double> scale(diagonal.size());
  for (std::size_t p = 0; p < scale.size(); ++p) {
    scale[p] = 1.0 / std::sqrt(diagonal[p]);
  }
  for (const Term& term : terms) {
    const int block = number[static_cast<std::size_t>(blocks.blockOf(term.row))];
    if (block != kDecided) {
      // Scaled one side at a time: the product of both scales may overflow.
      undecided[static_cast<std::size_t>(block)].terms.push_back(
          {within[static_cast<std::size_t>(term.row)], within[static_cast<std::size_t>(term.col)],
           term.value * scale[static_cast<std::size_t>(term.row)] *
               scale[static_cast<std::size_t>(term.col)]});
    }
  }
  return undecided;
}

}  // namespace

// The entries the factors of one block may hold.
std::size_t mostEntries(const ConvexityBudget& budget, std::size_t terms) {
  const double relative = budget.entriesPerTerm * static_cast<double>(terms);
  return std::clamp(static_cast<std::size_t>(relative), budget.leastEntries, budget.mostEntries);
}

Convexity convexityOf(const std::vector<xprs_impl::QuadTerm>& stored, int sense,
                      const ConvexityBudget& budget) {
  Blocks blocks(stored);
  std::vector<Term> terms;
  terms.reserve(stored.size());
  for (const auto& term : stored) {
    if (term.coef == 0.0) {
      continue;
    }
    const int a = blocks.position(term.col1);
    const int b = blocks.position(term.col2);
    terms.push_back({std::min(a, b), std::max(a, b), sense * term.coef});
  }
  Allowance allowance(budget);
  const std::optional<std::vector<double>> diagonal = semidefiniteDiagonal(terms, blocks.count());
  if (!diagonal) {
    // Settled at once, but a run already stopped gives no verdict.
    return allowance.stopNow() ? Convexity::Stopped : Convexity::NotConvex;
  }
  const std::size_t entries = mostEntries(budget, terms.size());
  bool unsettled = false;
  for (const UndecidedBlock& block : undecidedBlocks(terms, *diagonal, blocks)) {
    if (allowance.stopNow()) {
      return Convexity::Stopped;
    }
    const Matrix upper = ordered(shiftedBlock(block.terms, block.size, kRelativeShift));
    switch (positiveDefinite(upper, entries, allowance)) {
      case Pivots::NotPositive:
        return Convexity::NotConvex;
      case Pivots::Stopped:
        return Convexity::Stopped;
      case Pivots::TooLarge:
        unsettled = true;  // a later block may still show that Q is not convex
        break;
      case Pivots::Positive:
        break;
    }
  }
  return unsettled ? Convexity::Unsettled : Convexity::Convex;
}

}  // namespace xprs_engine
