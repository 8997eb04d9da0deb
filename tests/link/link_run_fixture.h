#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dvn/adder/adder.h"
#include "dvn/solver/callbacks.h"
#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "dvn/xpress/xpress_sol_enum.h"
#include "dvn/xpress/xpress_sol_pool.h"
#include "ezo/opt/abstract_log.h"
#include "loading/adder_fixture.h"
#include "support/batch_builders.h"
#include "xprs_testapi.h"

namespace dvn_test {

using loading_test::raised;

// Records every log call with its exact text, so that tests compare what the user sees byte for
// byte and also which operation wrote it.
class RecordingLog : public ezo::opt::AbstractLog {
 public:
  void newline() override { entries.emplace_back("newline"); }
  void write(std::string_view text) override { add("write", text); }
  void writeLine(std::string_view text) override { add("writeLine", text); }
  void statusLine(std::string_view text) override { add("statusLine", text); }
  void prefixedLine(std::string_view prefix, std::string_view text) override {
    add("prefixedLine", std::string(prefix) + "|" + std::string(text));
  }
  void prefixedLine2(std::string_view prefix, std::string_view text) override {
    add("prefixedLine2", std::string(prefix) + "|" + std::string(text));
  }

  std::vector<std::string> entries;

 private:
  void add(const char* operation, std::string_view text) {
    entries.push_back(std::string(operation) + "(" + std::string(text) + ")");
  }
};

// What a test model holds: n columns summed up in every row (sum <= 10), with the host's values
// where a test gives them.
struct ModelSpec {
  int columns = 2;
  int rows = 1;
  bool integer = false;
  std::optional<std::vector<double>> initial;
  std::optional<std::vector<int>> columnBasis;
  std::optional<std::vector<double>> priorities;
  std::optional<std::vector<int>> rowBasis;
};

// The message of the exception a solver that was not started raises, as what() renders it.
inline const std::string kNotStarted = ": Requires model to be started first.";

// A problem state as the solver leaves it after `start`: problem, pool and enumerator, with the
// message callback on all three and a recording log.
class StartedStateTest : public loading_test::AdderTest {
 protected:
  void SetUp() override {
    AdderTest::SetUp();
    // Outcomes come from the scripts alone, never from solving the model.
    xprs_test::setScriptedOnly(prob());
    data->solPool = std::make_shared<dvn::XpressSolPool>();
    data->solEnum = std::make_shared<dvn::XpressSolEnum>();
    data->xprob->addCBMessage(dvn::cbMessage, data.get(), 0);
    data->solPool->setCBMessage(dvn::cbMessage, data.get());
    data->solEnum->setCBMessage(dvn::cbMessage, data.get());
    log = std::make_shared<RecordingLog>();
    data->log = log;
    xprs_test::clearJournal();
  }
  // Starts the next case of a table from a fresh state.
  void restart() {
    TearDown();
    SetUp();
  }

  XPRSsolpool pool() const { return data->solPool->handle(); }
  XPRSsolenum enumerator() const { return data->solEnum->handle(); }

  // Loads the model through the adders and forgets the calls that took.
  void loadModel(const ModelSpec& spec) {
    const auto n = static_cast<std::size_t>(spec.columns);
    auto variables = support::VariableBatchBuilder::continuous(spec.columns, 0.0, 10.0);
    if (spec.integer) {
      variables.types(std::vector<int>(n, 1));
    }
    if (spec.initial) {
      variables.initial(*spec.initial);
    }
    if (spec.columnBasis) {
      variables.basis(*spec.columnBasis);
    }
    if (spec.priorities) {
      variables.priorities(*spec.priorities);
    }
    dvn::VarAdder(data).add(variables.build());
    if (spec.rows > 0) {
      dvn::LinConstrAdder(data).add(rowBatch(spec));
    }
    xprs_test::clearJournal();
  }

  template <typename T>
  static void setOption(const std::shared_ptr<ezo::attr::AbstractItem<T>>& option, T value) {
    option->set(value, 0);
  }

  std::shared_ptr<RecordingLog> log;

 private:
  ezo::opt::ConstraintContainer rowBatch(const ModelSpec& spec) const {
    using Builder = support::ConstraintBatchBuilder;
    Builder::LinearPart part;
    part.columns.resize(static_cast<std::size_t>(spec.columns));
    std::iota(part.columns.begin(), part.columns.end(), 0);
    part.coefficients.assign(part.columns.size(), 1.0);
    part.constant = -10.0;
    const auto m = static_cast<std::size_t>(spec.rows);
    Builder rows(Builder::Function::kLinear, Builder::Domain::kStaticBounded);
    rows.linearParts(data->spaceIds[dvn::kVariableSpace], std::vector<Builder::LinearPart>(m, part))
        .types(std::vector<int>(m, 1));
    if (spec.rowBasis) {
      rows.basis(*spec.rowBasis);
    }
    return rows.build();
  }
};

// The names of the journal's calls, in order, keeping only those in `functions`.
inline std::vector<std::string> callsAmong(const std::vector<std::string>& functions) {
  std::vector<std::string> names;
  for (const auto& call : xprs_test::journal()) {
    if (std::find(functions.begin(), functions.end(), call.function) != functions.end()) {
      names.push_back(call.function);
    }
  }
  return names;
}

}  // namespace dvn_test
