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

// The search first offers (1, 0) where a case says so, then ends with its best solution.
struct AnswerCase {
  const char* name;
  bool offeredFirst;
  std::vector<double> best;
  double bestValue;
  std::vector<double> answer;  // empty: none
  bool provenBest;
  bool failed;  // the reason is the answer's, else a warning where the best failed
};

class SearchAnswerCaseTest : public SearchAnswerTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SearchAnswerCaseTest, TheAnswerIsTheBestSolutionThatHolds) {
  const AnswerCase& c = GetParam();
  SearchSolutions solutions(progress_, model_, preprocessing_, 0.0);
  if (c.offeredFirst) {
    best({1.0, 0.0}, -1.0);
    solutions.look(*search_);
  }
  best(c.best, c.bestValue);
  const SearchSolutions::Answer answer = solutions.answer(*search_);
  EXPECT_EQ(answer.x, c.answer);
  EXPECT_EQ(answer.provenBest, c.provenBest);
  ASSERT_EQ(answer.failure.has_value(), c.failed);
  // Where the best failed, the reason names the row, as the answer's or as a warning.
  const bool bestFailed = !c.failed && !c.provenBest;
  if (c.failed) {
    EXPECT_EQ(answer.failure->rfind("row 0 has the activity 2", 0), 0u) << *answer.failure;
  }
  if (bestFailed) {
    ASSERT_FALSE(events_.messages.empty());
    EXPECT_NE(events_.messages.back().find("row 0 has the activity 2"), std::string::npos)
        << events_.messages.back();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SearchAnswerCaseTest,
    ::testing::Values(
        AnswerCase{"aBestThatHolds", true, {0.0, 1.0}, -2.0, {0.0, 1.0}, true, false},
        // Better, and outside the row.
        AnswerCase{"aFailedBestAfterAnOffer", true, {1.0, 1.0}, -3.0, {1.0, 0.0}, false, false},
        AnswerCase{"aFailedBestWithNothingOffered", false, {1.0, 1.0}, -3.0, {}, false, true}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_search_answer
