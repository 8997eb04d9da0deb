// A run of identical log lines reaches the caller as its first few copies and one line that
// counts the rest; distinct lines all pass, in order.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/progress.h"

namespace engine_log_repeats {
namespace {

// Keeps the messages a run tells, with their types.
class Events : public xprs_engine::RunEvents {
 public:
  void fire(const xprs_impl::Event& event) override {
    if (const auto* message = std::get_if<xprs_impl::Message>(&event)) {
      lines.push_back(message->text);
      types.push_back(message->type);
    }
  }
  void fire(const xprs_impl::Event& event, const std::vector<double>&) override { fire(event); }
  bool stopRequested() const override { return false; }

  std::vector<std::string> lines;
  std::vector<int> types;
};

struct RepeatCase {
  const char* name;
  std::vector<std::string> told;
  std::vector<std::string> heard;
};

class LogRepeatsTest : public ::testing::TestWithParam<RepeatCase> {
 protected:
  static xprs_engine::Listeners listeners() {
    xprs_engine::Listeners heard;
    heard.messages = true;
    return heard;
  }

  xprs_engine::ColumnModel model_;
  Events events_;
  xprs_engine::Progress progress_{events_, listeners(), xprs_engine::Settings{}, model_};
};

TEST_P(LogRepeatsTest, RepeatsAreCountedNotPassedOn) {
  for (const std::string& line : GetParam().told) {
    progress_.message(line.c_str(), 'I');
  }
  progress_.endOfLog();
  EXPECT_EQ(events_.lines, GetParam().heard);
}

const std::string kPass = "End of values pass after 0 iterations";

std::vector<std::string> copies(const std::string& line, int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LogRepeatsTest,
    ::testing::Values(
        RepeatCase{"Distinct", {"a", "b", "a", "b"}, {"a", "b", "a", "b"}},
        RepeatCase{"ThreeCopiesAllPass", copies(kPass, 3), copies(kPass, 3)},
        RepeatCase{"FourthCopyCounted", copies(kPass, 4),
                   joined({copies(kPass, 3), {"(1 more of the line above)"}})},
        RepeatCase{"ManyCopiesThenAnotherLine",
                   joined({{"start"}, copies(kPass, 8658), {"Optimal - objective value 3"}}),
                   joined({{"start"},
                           copies(kPass, 3),
                           {"(8655 more of the line above)", "Optimal - objective value 3"}})},
        RepeatCase{"TwoRunsCountedApart", joined({copies("x", 5), copies("y", 6)}),
                   joined({copies("x", 3),
                           {"(2 more of the line above)"},
                           copies("y", 3),
                           {"(3 more of the line above)"}})}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

// The count has the type of the lines it stands for, so that a host that hears only warnings
// hears how many warnings it missed; a new solve starts counting afresh.
TEST(LogRepeats, CountKeepsTheTypeAndEndsWithTheSolve) {
  xprs_engine::ColumnModel model;
  Events events;
  xprs_engine::Listeners heard;
  heard.messages = true;
  heard.outputLog = 3;  // warnings and errors
  xprs_engine::Progress progress(events, heard, xprs_engine::Settings{}, model);
  for (int i = 0; i < 5; ++i) {
    progress.message("info", 'I');
  }
  for (int i = 0; i < 5; ++i) {
    progress.message("warn", 'W');
  }
  progress.endOfLog();
  progress.message("warn", 'W');
  progress.endOfLog();
  EXPECT_EQ(events.lines, joined({copies("warn", 3), {"(2 more of the line above)"}, {"warn"}}));
  EXPECT_EQ(events.types, std::vector<int>(5, xprs_engine::kWarningMessage));
}

}  // namespace
}  // namespace engine_log_repeats
