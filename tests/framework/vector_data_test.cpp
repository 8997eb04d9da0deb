/*
 * Tests the array storage and data views behind ezo::math vectors and matrices. ArrayStorage tags
 * where elements live. A Vector's data() returns a VectorData whose form (dense, sparse or
 * constant) decides which arrays toVector, copyIndices, copyValues and dotProd read. Malformed
 * host vectors come from rawVector and sparseVector, and the tests pin both the results and the
 * exact CheckException code and message. Output buffers are pre-filled with -1 so that the tests
 * can see whether anything was written, because a check must fail before any write.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ezo/exception.h"
#include "ezo/math/array/matrix.h"
#include "ezo/math/array/vector.h"
#include "support/math_builders.h"

namespace {

using ezo::math::ArrayStorage;
using ezo::math::VectorData;
using support::constantVector;
using support::denseVector;
using support::rawVector;
using support::sparseVector;

// Pre-filling with -1 shows which entries toVector actually wrote: a form it does not write leaves
// -1 in every slot.
std::vector<double> dense(const ezo::math::Vector<double>& vector, std::size_t length) {
  std::vector<double> out(length, -1.0);
  vector.data().toVector(out);
  return out;
}

// Runs action and expects a CheckException with exactly this code and message. ADD_FAILURE is
// non-fatal, so the calling loop goes on to its other cases.
void expectCheck(const std::function<void()>& action, std::uint8_t code,
                 const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const ezo::CheckException& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.message(), message);
  }
}

// The tags are 0 for no storage, 1 for a single inline value, 2 for a borrowed host array and 3
// for an owned array.
TEST(ArrayStorageTest, TagsDecideWhereTheElementsLive) {
  const std::vector<int> host{4, 5, 6};
  const auto none = ArrayStorage<int>();
  const auto single = ArrayStorage<int>::single(9);
  const auto borrowed = ArrayStorage<int>::borrowed(&host);
  auto owned = ArrayStorage<int>::owned({1, 2});
  EXPECT_EQ(none.tag(), 0);
  EXPECT_EQ(none.size(), 0U);
  EXPECT_EQ(single.tag(), 1);
  EXPECT_EQ(single.size(), 1U);
  EXPECT_EQ(single[0], 9);
  EXPECT_EQ(borrowed.tag(), 2);
  // Borrowed storage points at the host vector's own buffer instead of copying it, so host must
  // outlive borrowed.
  EXPECT_EQ(borrowed.elements().data(), host.data());
  EXPECT_EQ(owned.tag(), 3);

  ArrayStorage<int> target = std::move(owned);
  // A moved-from owned storage drops back to tag 0 and no longer refers to the array.
  EXPECT_EQ(owned.tag(), 0);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(target[1], 2);
  target = ArrayStorage<int>::single(3);  // frees the owned vector
  EXPECT_EQ(target.size(), 1U);
  // Borrowing a null pointer gives the empty tag 0 and not a borrowed storage that points nowhere.
  EXPECT_EQ(ArrayStorage<int>::borrowed(nullptr).tag(), 0);
}

TEST(VectorDataTest, DenseCopyOfEachForm) {
  EXPECT_EQ(dense(constantVector(3, 2.5), 3), (std::vector<double>{2.5, 2.5, 2.5}));
  // Sparse elements are scattered over zeros: size 4, indices {1, 3} and values {5, 7} give {0, 5,
  // 0, 7}.
  EXPECT_EQ(dense(sparseVector(4, {1, 3}, {5.0, 7.0}), 4), (std::vector<double>{0, 5, 0, 7}));
  EXPECT_EQ(dense(sparseVector(3, {2}, {4.0}), 3), (std::vector<double>{0, 0, 4}));
  EXPECT_EQ(dense(denseVector({1, 2, 3}), 3), (std::vector<double>{1, 2, 3}));
  // Form 9 is treated as none of the known forms, so toVector writes nothing and both slots stay
  // -1.
  EXPECT_EQ(dense(rawVector(9, 2, {}, {1, 2}), 2), (std::vector<double>{-1, -1}));
  // An empty Vector has size 0 and accepts a zero-length buffer.
  EXPECT_TRUE(dense(ezo::math::Vector<double>(), 0).empty());
}

TEST(VectorDataTest, DenseCopyNeedsASpanOfTheVectorsSize) {
  // The buffer holds 2 entries for a vector of size 3; the size check fails first, so out keeps
  // its -1 values.
  std::vector<double> out(2, -1.0);
  expectCheck(
      [&] {
        denseVector({1, 2, 3}).data().toVector(out);
      },
      ezo::kCheckEqual, "'values.size()' (which is 2) must be equal to 3.");
  EXPECT_EQ(out, (std::vector<double>{-1, -1}));
}

// Host vectors are outside input: the sparse and dense arrays that the copy indexes through are
// checked before they are used, and nothing is written when they do not fit.
TEST(VectorDataTest, MalformedHostVectorsAreRejectedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    ezo::math::Vector<double> vector;
    std::uint8_t code;
    std::string message;
  };
  // Each case breaks one rule the copy indexes through: an index equal to the size, a negative
  // index, fewer values than indices, or a dense array shorter than the size.
  const std::vector<Case> cases{
      {"index at size", sparseVector(4, {1, 4}, {5, 7}), ezo::kCheckLess,
       "'indices[1]' (which is 4) must be less than 'size' (which is 4)."},
      {"negative index", sparseVector(4, {-1}, {5}), ezo::kCheckGreaterOrEqual,
       "'indices[0]' (which is -1) must be greater or equal to 0."},
      {"fewer values than indices", sparseVector(4, {0, 1}, {5}), ezo::kCheckEqual,
       "'values.size()' (which is 1) must be equal to 'indices.size()' (which is 2)."},
      {"short dense", rawVector(ezo::math::kDenseVector, 4, {}, {1, 2}), ezo::kCheckEqual,
       "'values.size()' (which is 2) must be equal to 'size' (which is 4)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer for each case, so a partial write in one case cannot hide in another.
    std::vector<double> out(4, -1.0);
    expectCheck([&] { c.vector.data().toVector(out); }, c.code, c.message);
    EXPECT_EQ(out, (std::vector<double>(4, -1.0)));
  }
}

// The constant form writes its stored value everywhere and indexes nothing, so its
// other arrays are not checked; without a stored value it counts as 0, as in dotProd.
TEST(VectorDataTest, ConstantCopyUsesOnlyTheStoredValue) {
  // Only the first stored value (2.5) is used; the junk indices {7, -4, 99} and the second value
  // are never read.
  EXPECT_EQ(dense(rawVector(ezo::math::kConstantVector, 3, {7, -4, 99}, {2.5, 9.0}), 3),
            (std::vector<double>{2.5, 2.5, 2.5}));
  EXPECT_EQ(dense(rawVector(ezo::math::kConstantVector, 4, {}, {}), 4),
            (std::vector<double>{0, 0, 0, 0}));
  // Indices with no values still give 0, because the constant form reads only its values.
  EXPECT_EQ(dense(rawVector(ezo::math::kConstantVector, 2, {5}, {}), 2),
            (std::vector<double>{0, 0}));
}

// Sparse size 5 with two stored entries: each copy needs a buffer of exactly 2, and both a longer
// and a shorter one are refused.
TEST(VectorDataTest, CopiesOfStoredArraysNeedTheirExactLength) {
  const auto vector = sparseVector(5, {1, 3}, {2.0, 4.0});
  const auto data = vector.data();
  std::vector<int> indices(2);
  std::vector<double> values(2);
  data.copyIndices(indices);
  data.copyValues(values);
  EXPECT_EQ(indices, (std::vector<int>{1, 3}));
  EXPECT_EQ(values, (std::vector<double>{2.0, 4.0}));

  std::vector<int> longIndices(3);
  expectCheck([&] { data.copyIndices(longIndices); }, ezo::kCheckEqual,
              "'indices.size()' (which is 3) must be equal to 2.");
  std::vector<double> shortValues(1);
  expectCheck([&] { data.copyValues(shortValues); }, ezo::kCheckEqual,
              "'values.size()' (which is 1) must be equal to 2.");
}

// Worked results: dense {1, 2, 3} with sparse {0: 4, 2: 1} gives 1*4 + 3*1 = 7; constant 2 with
// {1, 2, 3} gives 2*6 = 12; sparse {1, 2} with constant 3 gives 3*3 = 9; constant 2 with constant
// 0.5 over size 4 gives 4; the two sparse operands meet only at index 2, giving 2*3 = 6.
TEST(DotProdTest, MixedForms) {
  struct Case {
    std::string name;
    ezo::math::Vector<double> left;
    ezo::math::Vector<double> right;
    double expected;
  };
  const std::vector<Case> cases{
      {"dense x sparse", denseVector({1, 2, 3}), sparseVector(3, {0, 2}, {4.0, 1.0}), 7.0},
      {"sparse x dense", sparseVector(3, {0, 2}, {4.0, 1.0}), denseVector({1, 2, 3}), 7.0},
      {"constant x dense", constantVector(3, 2.0), denseVector({1, 2, 3}), 12.0},
      {"dense x constant", denseVector({1, 2, 3}), constantVector(3, 2.0), 12.0},
      {"sparse x constant", sparseVector(5, {1, 4}, {1.0, 2.0}), constantVector(5, 3.0), 9.0},
      {"constant x constant", constantVector(4, 2.0), constantVector(4, 0.5), 4.0},
      {"constant without value", rawVector(ezo::math::kConstantVector, 3, {}, {}),
       denseVector({1, 2, 3}), 0.0},
      {"dense x dense", denseVector({1, 2}), denseVector({3, 4}), 11.0},
      {"sparse x sparse", sparseVector(4, {0, 2}, {5.0, 2.0}),
       sparseVector(4, {1, 2, 3}, {7, 3, 9}), 6.0},
      {"empty", ezo::math::Vector<double>(), constantVector(0, 5.0), 0.0},
  };
  for (const auto& c : cases) {
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so a different order
    // of summation still passes.
    EXPECT_DOUBLE_EQ(ezo::math::dotProd(c.left.data(), c.right.data()), c.expected) << c.name;
  }
}

TEST(DotProdTest, SizesMustAgree) {
  expectCheck(
      [] {
        // The right operand's size is checked against the left's (3), so the message names
        // 'right.size()'.
        ezo::math::dotProd(denseVector({1, 2, 3}).data(), denseVector({1, 2}).data());
      },
      ezo::kCheckEqual, "'right.size()' (which is 2) must be equal to 3.");
}

// With a constant operand the other operand contributes the sum of its stored values
// (or size x its value when constant too); nothing is indexed, so its arrays are not checked.
TEST(DotProdTest, ConstantOperandSumsTheStoredValues) {
  struct Case {
    std::string name;
    ezo::math::Vector<double> left;
    ezo::math::Vector<double> right;
    double expected;
  };
  // Worked results: stored values {1, 2} times constant 2 give 6, and index 7 is ignored. One
  // stored value times 3 gives 3, though there are three indices. Short dense {1} times 2 gives 2.
  // Long dense {1, 2, 3} times 2 gives 12, though the size is 2. An operand of form 9 gives 0.
  const std::vector<Case> cases{
      {"sparse index past the size", sparseVector(3, {0, 7}, {1.0, 2.0}), constantVector(3, 2.0),
       6.0},
      {"negative sparse index", constantVector(3, 2.0), sparseVector(3, {-1}, {4.0}), 8.0},
      {"more indices than values", sparseVector(3, {0, 1, 2}, {1.0}), constantVector(3, 3.0), 3.0},
      {"more values than indices", rawVector(ezo::math::kSparseVector, 3, {0}, {1.0, 2.0}),
       constantVector(3, 1.0), 3.0},
      {"short dense", rawVector(ezo::math::kDenseVector, 3, {}, {1.0}), constantVector(3, 2.0),
       2.0},
      {"long dense", constantVector(2, 2.0), rawVector(ezo::math::kDenseVector, 2, {}, {1, 2, 3}),
       12.0},
      {"constant without value", rawVector(ezo::math::kConstantVector, 3, {}, {}),
       sparseVector(3, {0, 9}, {1.0}), 0.0},
      {"other constant without value", constantVector(3, 2.0),
       rawVector(ezo::math::kConstantVector, 3, {}, {}), 0.0},
      {"other of another form", constantVector(3, 2.0), rawVector(9, 3, {}, {5.0}), 0.0},
  };
  for (const auto& c : cases) {
    // The -1 sentinel shows whether the assignment inside EXPECT_NO_THROW actually ran.
    double result = -1.0;
    EXPECT_NO_THROW(result = ezo::math::dotProd(c.left.data(), c.right.data())) << c.name;
    EXPECT_DOUBLE_EQ(result, c.expected) << c.name;
  }
}

// Without a constant operand the stored arrays are indexed, so a bad index, short values or a
// short dense array are refused on either side, whether the other operand is dense or sparse.
TEST(DotProdTest, MalformedSparseOperandIsRejected) {
  const auto badIndex = sparseVector(3, {0, 7}, {1.0, 1.0});
  const auto shortValues = sparseVector(3, {0, 1}, {1.0});
  const auto shortDense = rawVector(ezo::math::kDenseVector, 3, {}, {1.0});
  for (const auto& other : {denseVector({1, 2, 3}), sparseVector(3, {1}, {1.0})}) {
    EXPECT_THROW(ezo::math::dotProd(other.data(), badIndex.data()), ezo::CheckException);
    EXPECT_THROW(ezo::math::dotProd(shortValues.data(), other.data()), ezo::CheckException);
    EXPECT_THROW(ezo::math::dotProd(shortDense.data(), other.data()), ezo::CheckException);
  }
}

TEST(VectorDataTest, ConversionToTheRequestedForm) {
  const auto vector = denseVector({0, 3, 0, 4});
  // Asking for the sparse form converts the dense vector {0, 3, 0, 4}. The indices are computed,
  // so they are owned (tag kOwned) and not borrowed, and the round trip through toVector restores
  // the zeros.
  const auto sparse = vector.data(ezo::math::kSparseVector);
  EXPECT_EQ(sparse.form, ezo::math::kSparseVector);
  EXPECT_EQ(sparse.indices.tag(), ArrayStorage<int>::kOwned);
  std::vector<double> out(4);
  sparse.toVector(out);
  EXPECT_EQ(out, (std::vector<double>{0, 3, 0, 4}));

  // An empty vector asked for the sparse form comes back in the constant form with size 0 and no
  // values.
  const auto empty = ezo::math::Vector<double>().data(ezo::math::kSparseVector);
  EXPECT_EQ(empty.form, ezo::math::kConstantVector);
  EXPECT_EQ(empty.size, 0);
  EXPECT_TRUE(empty.values.empty());
}

TEST(MatrixDataTest, EntriesOfATripletMatrix) {
  // Two entries at (0, 1) = 2 and (1, 1) = 3 in a 2x2 matrix, so entryCount is 2 and the second
  // row index is 1.
  const auto matrix = support::tripletMatrix(2, 2, {0, 1}, {1, 1}, {2.0, 3.0});
  const auto data = matrix.data(ezo::math::kTripletMatrix);
  EXPECT_EQ(data.entryCount(), 2U);
  EXPECT_EQ(data.rowIndices[1], 1);
  EXPECT_EQ(data.values[0], 2.0);

  // An empty Matrix asked for the triplet form reports kEmptyMatrix and no entries.
  const auto empty = ezo::math::Matrix<double>().data(ezo::math::kTripletMatrix);
  EXPECT_EQ(empty.form, ezo::math::kEmptyMatrix);
  EXPECT_EQ(empty.entryCount(), 0U);

  const auto raggedMatrix = support::tripletMatrix(2, 2, {0, 1}, {1}, {2.0, 3.0});
  const auto ragged = raggedMatrix.data();
  // entryCount checks that the column array is as long as the row array; 1 against 2 is refused.
  expectCheck([&] { ragged.entryCount(); }, ezo::kCheckEqual,
              "'cols.size()' (which is 1) must be equal to 'rows.size()' (which is 2).");
}

}  // namespace
