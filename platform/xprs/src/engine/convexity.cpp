// The convexity test. sense * Q is split into the blocks of columns that its off-diagonal terms
// connect; Q is semidefinite exactly when every block is. A block whose rows are all diagonally
// dominant with a non-negative diagonal is semidefinite by Gershgorin's theorem, which settles a
// diagonal or dominant objective in one pass. Any other block is factorised, L D L^T of
// block + shift * I with Eigen, and is semidefinite within the shift exactly when every pivot is
// positive; the shift, relative to the largest entry, keeps a singular but semidefinite block such
// as that of (x - y)^2 from failing on a rounding error. A banded block keeps its column order,
// within whose envelope the factors stay; any other gets Eigen's fill-reducing order.

#include "convexity.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace xprs_engine {
namespace {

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
  explicit Blocks(const std::vector<xprs_test::QuadTerm>& terms) {
    int last = -1;
    for (const auto& term : terms)
      last = std::max({last, term.col1, term.col2});
    position_.assign(static_cast<std::size_t>(last + 1), -1);
    for (const auto& term : terms) {
      if (term.coef != 0.0)
        position_[static_cast<std::size_t>(term.col1)] =
            position_[static_cast<std::size_t>(term.col2)] = 0;
    }
    for (int& position : position_) {
      if (position == 0)
        position = count_++;
    }
    parent_.resize(static_cast<std::size_t>(count_));
    std::iota(parent_.begin(), parent_.end(), 0);
    for (const auto& term : terms) {
      if (term.coef != 0.0)
        unite(position(term.col1), position(term.col2));
    }
  }
  int count() const { return count_; }
  int position(int col) const { return position_[static_cast<std::size_t>(col)]; }
  // The block of a column's position, as the position of one of its members.
  int blockOf(int position) {
    int root = position;
    while (parent_[static_cast<std::size_t>(root)] != root)
      root = parent_[static_cast<std::size_t>(root)];
    while (parent_[static_cast<std::size_t>(position)] != root)
      position = std::exchange(parent_[static_cast<std::size_t>(position)], root);
    return root;
  }

 private:
  void unite(int a, int b) {
    a = blockOf(a);
    b = blockOf(b);
    if (a != b)
      parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }
  std::vector<int> position_;
  std::vector<int> parent_;
  int count_ = 0;
};

// Whether the rows of positions in order all have a non-negative diagonal at least the sum of
// their off-diagonal magnitudes.
std::vector<char> dominantRows(const std::vector<Term>& terms, int count) {
  std::vector<double> diagonal(static_cast<std::size_t>(count), 0.0);
  std::vector<double> offDiagonal(static_cast<std::size_t>(count), 0.0);
  for (const Term& term : terms) {
    if (term.row == term.col) {
      diagonal[static_cast<std::size_t>(term.row)] += term.value;
    } else {
      offDiagonal[static_cast<std::size_t>(term.row)] += std::abs(term.value);
      offDiagonal[static_cast<std::size_t>(term.col)] += std::abs(term.value);
    }
  }
  std::vector<char> dominant(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < dominant.size(); ++i)
    dominant[i] = diagonal[i] >= offDiagonal[i];
  return dominant;
}

// The upper triangle of one block + shift * I, its members numbered in column order.
Matrix shiftedBlock(const std::vector<Term>& terms, int size, double shift) {
  std::vector<int> perColumn(static_cast<std::size_t>(size), 1);  // the diagonal
  for (const Term& term : terms) {
    if (term.row != term.col)
      ++perColumn[static_cast<std::size_t>(term.col)];
  }
  Matrix block(size, size);
  block.reserve(perColumn);
  for (int j = 0; j < size; ++j)
    block.insert(j, j) = shift;
  for (const Term& term : terms)
    block.coeffRef(term.row, term.col) += term.value;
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

template <typename Ordering>
bool positivePivots(const Matrix& upper) {
  const Eigen::SimplicialLDLT<Matrix, Eigen::Upper, Ordering> factors(upper);
  // A zero pivot ends the factorisation with a numerical issue.
  return factors.info() == Eigen::Success && (factors.vectorD().array() > 0.0).all();
}

bool positiveDefinite(const Matrix& upper) {
  if (envelope(upper) <= kEnvelopePerEntry * static_cast<double>(upper.nonZeros()))
    return positivePivots<Eigen::NaturalOrdering<int>>(upper);
  return positivePivots<Eigen::AMDOrdering<int>>(upper);
}

struct UndecidedBlock {
  int size = 0;
  std::vector<Term> terms;  // numbered within the block, in column order
};

// The blocks with a row that is not dominant.
std::vector<UndecidedBlock> undecidedBlocks(const std::vector<Term>& terms, Blocks& blocks) {
  constexpr int kDecided = -1;
  constexpr int kUnnumbered = -2;
  const std::vector<char> dominant = dominantRows(terms, blocks.count());
  std::vector<int> number(static_cast<std::size_t>(blocks.count()), kDecided);  // by block root
  for (int p = 0; p < blocks.count(); ++p) {
    if (dominant[static_cast<std::size_t>(p)] == 0)
      number[static_cast<std::size_t>(blocks.blockOf(p))] = kUnnumbered;
  }
  std::vector<UndecidedBlock> undecided;
  std::vector<int> within(static_cast<std::size_t>(blocks.count()));
  for (int p = 0; p < blocks.count(); ++p) {
    int& block = number[static_cast<std::size_t>(blocks.blockOf(p))];
    if (block == kDecided)
      continue;
    if (block == kUnnumbered) {
      block = static_cast<int>(undecided.size());
      undecided.emplace_back();
    }
    within[static_cast<std::size_t>(p)] = undecided[static_cast<std::size_t>(block)].size++;
  }
  for (const Term& term : terms) {
    const int block = number[static_cast<std::size_t>(blocks.blockOf(term.row))];
    if (block != kDecided) {
      undecided[static_cast<std::size_t>(block)].terms.push_back(
          {within[static_cast<std::size_t>(term.row)], within[static_cast<std::size_t>(term.col)],
           term.value});
    }
  }
  return undecided;
}

}  // namespace

bool convexFor(const std::vector<xprs_test::QuadTerm>& stored, int sense) {
  Blocks blocks(stored);
  std::vector<Term> terms;
  terms.reserve(stored.size());
  double largest = 0.0;
  for (const auto& term : stored) {
    if (term.coef == 0.0)
      continue;
    const int a = blocks.position(term.col1);
    const int b = blocks.position(term.col2);
    terms.push_back({std::min(a, b), std::max(a, b), sense * term.coef});
    largest = std::max(largest, std::abs(term.coef));
  }
  for (const UndecidedBlock& block : undecidedBlocks(terms, blocks)) {
    if (!positiveDefinite(shiftedBlock(block.terms, block.size, kRelativeShift * largest)))
      return false;
  }
  return true;
}

}  // namespace xprs_engine
