// The answer a branch and bound gives once it ended, its best solution checked against the model:
// where that solution fails the check, the last solution that held and was offered to the caller
// stays the answer, as a solution found; with none offered, there is no answer and the reason.

#include <gtest/gtest.h>

#include <CbcModel.hpp>
#include <OsiClpSolverInterface.hpp>

#include <string>
#include <variant>
#include <vector>

#include "engine/mip/mip_events.h"
#include "engine/mip/preprocessing.h"

namespace engine_search_answer {
namespace {

using xprs_engine::ColumnModel;
using xprs_engine::SearchSolutions;

// Keeps the messages a run tells.
class Events : public xprs_engine::RunEvents {
 public:
  void fire(const xprs_impl::Event& event) override {
    if (const auto* message = std::get_if<xprs_impl::Message>(&event)) {
      messages.push_back(message->text);
    }
  }
  void fire(const xprs_impl::Event& event, const std::vector<double>&) override { fire(event); }
  bool stopRequested() const override { return false; }

  std::vector<std::string> messages;
};

// min -x0 - 2 x1 subject to x0 + x1 <= 1, both binary.
ColumnModel model() {
  ColumnModel m;
  m.ncols = 2;
  m.nrows = 1;
  const std::vector<int> rows = {0, 0};
  const std::vector<int> cols = {0, 1};
  const std::vector<double> coefs = {1.0, 1.0};
  m.matrix = CoinPackedMatrix(true, rows.data(), cols.data(), coefs.data(), 2);
  m.rowLower = {-COIN_DBL_MAX};
  m.rowUpper = {1.0};
  m.colLower = {0.0, 0.0};
  m.colUpper = {1.0, 1.0};
  m.integer = {1, 1};
  m.objective = {-1.0, -2.0};
  return m;
}

class SearchAnswerTest : public ::testing::Test {
 protected:
  SearchAnswerTest() : progress_(events_, listeners(), xprs_engine::Settings{}, model_) {
    solver_.loadProblem(model_.matrix, model_.colLower.data(), model_.colUpper.data(),
                        model_.objective.data(), model_.rowLower.data(), model_.rowUpper.data());
    search_ = std::make_unique<CbcModel>(solver_);
    progress_.watch(search_.get());
  }
  static xprs_engine::Listeners listeners() {
    xprs_engine::Listeners heard;
    heard.messages = true;
    return heard;
  }
  // The search's best solution, as Cbc keeps it.
  void best(const std::vector<double>& x, double value) {
    search_->setBestSolution(x.data(), static_cast<int>(x.size()), value);
  }

  ColumnModel model_ = model();
  Events events_;
  xprs_engine::Progress progress_;
  OsiClpSolverInterface solver_;
  std::unique_ptr<CbcModel> search_;
  xprs_engine::Preprocessing preprocessing_;  // none ran
};

TEST_F(SearchAnswerTest, ABestSolutionThatHoldsIsTheProvenAnswer) {
  SearchSolutions solutions(progress_, model_, preprocessing_, 0.0);
  best({1.0, 0.0}, -1.0);
  solutions.look(*search_);
  best({0.0, 1.0}, -2.0);
  const SearchSolutions::Answer answer = solutions.answer(*search_);
  EXPECT_EQ(answer.x, (std::vector<double>{0.0, 1.0}));
  EXPECT_TRUE(answer.provenBest);
  EXPECT_FALSE(answer.failure);
}

TEST_F(SearchAnswerTest, AFailedBestLeavesTheLastSolutionOfferedAsTheAnswer) {
  SearchSolutions solutions(progress_, model_, preprocessing_, 0.0);
  best({1.0, 0.0}, -1.0);
  solutions.look(*search_);
  // Better, and outside the row.
  best({1.0, 1.0}, -3.0);
  const SearchSolutions::Answer answer = solutions.answer(*search_);
  EXPECT_EQ(answer.x, (std::vector<double>{1.0, 0.0}));
  EXPECT_FALSE(answer.provenBest);
  EXPECT_FALSE(answer.failure);
  ASSERT_FALSE(events_.messages.empty());
  EXPECT_NE(events_.messages.back().find("row 0 has the activity 2"), std::string::npos)
      << events_.messages.back();
}

TEST_F(SearchAnswerTest, AFailedBestWithNothingOfferedIsNoAnswerWithTheReason) {
  SearchSolutions solutions(progress_, model_, preprocessing_, 0.0);
  best({1.0, 1.0}, -3.0);
  const SearchSolutions::Answer answer = solutions.answer(*search_);
  EXPECT_TRUE(answer.x.empty());
  ASSERT_TRUE(answer.failure);
  EXPECT_EQ(answer.failure->rfind("row 0 has the activity 2", 0), 0u) << *answer.failure;
}

}  // namespace
}  // namespace engine_search_answer
