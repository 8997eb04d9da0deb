/*
 * Checks through random trials that linear rows and objectives stored by the adders mean the same
 * as the host's items. RandomLinearBatch draws items over twelve columns, alternating offset
 * ranges and permuted lists for the variables and rotating dense, sparse and constant coefficient
 * vectors. Each test adds a few batches and records the first position each got. At random points
 * it then compares what the optimiser computes for every stored item with the host's own
 * evaluation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "adder_fixture.h"
#include "support/container_builders.h"
#include "support/host_evaluation.h"

namespace loading_test {
namespace {

using support::ConstraintBatchBuilder;
using Fn = ConstraintBatchBuilder::Function;
using Dom = ConstraintBatchBuilder::Domain;

// Every test first adds this many columns, and every drawn variable list stays inside them.
constexpr int kColumns = 12;

// Random linear items over the columns, their variables given as offset ranges or permuted
// lists, their coefficients in every form the host hands out.
class RandomLinearBatch {
 public:
  explicit RandomLinearBatch(unsigned seed) : random_(seed) {}

  // Item i takes an offset range when i is even and a permuted list when odd, and coefficient form
  // i % 3; item 3, say, gets a permuted list with dense coefficients. Each item has 0 to 6
  // variables and a constant in [-5, 5).
  ConstraintBatchBuilder build(std::uint64_t space, int items, Dom domain) {
    std::vector<ezo::math::Symbol<double>> symbols;
    std::vector<ezo::math::Vector<double>> vectors;
    std::vector<double> constants;
    for (int i = 0; i < items; ++i) {
      const int count = pick(0, 6);
      symbols.push_back(ezo::math::Symbol<double>::makeVariables(
          space, i % 2 == 0 ? offsetRange(count) : permutedList(count)));
      vectors.push_back(coefficients(count, i % 3));
      constants.push_back(value());
    }
    ConstraintBatchBuilder builder(Fn::kLinear, domain);
    builder.symbols(std::move(symbols))
        .coefficients(std::move(vectors))
        .constants(std::move(constants));
    return builder;
  }

  std::vector<double> point() {
    std::vector<double> x(kColumns);
    for (double& v : x) {
      v = value();
    }
    return x;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  double value() { return std::uniform_real_distribution<double>(-5.0, 5.0)(random_); }

  ezo::idx::List offsetRange(int count) {
    // The start is drawn from 0 to kColumns - count, so the range ends by column 11; a count of 6
    // starts anywhere from 0 to 6.
    return support::rangeList(pick(0, kColumns - count), count);
  }

  ezo::idx::List permutedList(int count) {
    std::vector<int> columns(kColumns);
    std::iota(columns.begin(), columns.end(), 0);
    // Shuffling all twelve columns and keeping a prefix gives distinct columns in random order.
    std::shuffle(columns.begin(), columns.end(), random_);
    columns.resize(static_cast<std::size_t>(count));
    return support::unorderedList(std::move(columns));
  }

  ezo::math::Vector<double> coefficients(int count, int form) {
    if (form == 2) {
      return support::constantVector(count, value());
    }
    std::vector<double> dense(static_cast<std::size_t>(count));
    for (double& v : dense) {
      // About one value in four is zero, so the sparse form below really leaves entries out.
      v = pick(0, 3) == 0 ? 0.0 : value();
    }
    if (form == 0) {
      return support::denseVector(std::move(dense));
    }
    std::vector<int> indices;
    std::vector<double> values;
    // The sparse form keeps only the non-zero entries and their positions but the full length
    // count, so it states the same values as the dense one.
    for (int p = 0; p < count; ++p) {
      if (dense[static_cast<std::size_t>(p)] != 0.0) {
        indices.push_back(p);
        values.push_back(dense[static_cast<std::size_t>(p)]);
      }
    }
    return support::sparseVector(count, std::move(indices), std::move(values));
  }

  std::mt19937 random_;
};

class AdderMeaningTest : public AdderTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(AdderMeaningTest, StoredRowsMeanTheHostsConstraints) {
  addVariables(kColumns);
  RandomLinearBatch random(GetParam());
  std::vector<std::pair<ezo::opt::ConstraintContainer, int>> batches;  // batch, first row
  for (int b = 0; b < 3; ++b) {
    const int items = random.pick(1, 5);
    std::vector<int> types(static_cast<std::size_t>(items));
    for (int& t : types) {
      t = random.pick(0, 2);
    }
    const auto batch =
        random.build(variableSpace(), items, Dom::kStaticBounded).types(std::move(types)).build();
    batches.emplace_back(batch, dvn::LinConstrAdder(data).add(batch).first());
  }
  const auto rows = model().rows;
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<double> x = random.point();
    for (const auto& [batch, first] : batches) {
      // The item count is read from the batch's int type codes at domain entry 0.
      for (int i = 0; i < ezo::attr::typedContainer<int>(batch.domain, 0).itemCount(); ++i) {
        const auto& row = rows.at(static_cast<std::size_t>(first + i));
        // The optimiser holds the item's constant as the negated right-hand side, so activity
        // minus rhs equals coefficients times x plus the constant, which is the value the host
        // computes.
        EXPECT_NEAR(xprs_test::rowActivity(prob(), first + i, x) - row.rhs,
                    support::hostLinearValue(batch, i, x), 1e-9);
      }
    }
  }
}

TEST_P(AdderMeaningTest, StoredObjectivesMeanTheHostsObjectives) {
  addVariables(kColumns);
  // A seed other than the row test's for the same parameter, so the two tests draw different
  // batches.
  RandomLinearBatch random(GetParam() + 100);
  std::vector<std::pair<ezo::opt::ConstraintContainer, int>> batches;
  for (int b = 0; b < 2; ++b) {
    const int items = random.pick(1, 3);
    // All type codes are 0, so every objective is a minimisation and its value is compared without
    // a sign change.
    const auto batch = random.build(variableSpace(), items, Dom::kSense)
                           .types(std::vector<int>(static_cast<std::size_t>(items), 0))
                           .build();
    batches.emplace_back(batch, dvn::LinObjAdder(data).add(batch).first());
  }
  for (int trial = 0; trial < 5; ++trial) {
    const std::vector<double> x = random.point();
    for (const auto& [batch, first] : batches) {
      for (int i = 0; i < ezo::attr::typedContainer<int>(batch.domain, 0).itemCount(); ++i) {
        // Objectives have no right-hand side, so the optimiser's value at x is compared directly.
        EXPECT_NEAR(xprs_test::objectiveValue(prob(), first + i, x),
                    support::hostLinearValue(batch, i, x), 1e-9);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, AdderMeaningTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace loading_test
