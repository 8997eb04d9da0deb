#pragma once

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dvn/adder/adder.h"
#include "dvn/solver/data.h"
#include "dvn/xpress/xpress_prob.h"
#include "ezo/exception.h"
#include "ezo/idx/lib/range.h"
#include "support/batch_builders.h"
#include "xprs_testapi.h"

namespace loading_test {

// A started problem state, as the solver has it after `start`, with adders made on it.
class AdderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
    data = std::make_shared<dvn::Data>();
    data->xprob = std::make_shared<dvn::XpressProb>();
    data->xprob->start();
    xprs_test::clearJournal();
  }
  void TearDown() override { data.reset(); }

  XPRSprob prob() const { return data->xprob->handle(); }
  xprs_test::Model model() const { return xprs_test::model(prob()); }
  std::uint64_t variableSpace() const { return data->spaceIds[dvn::kVariableSpace]; }

  ezo::idx::List addVariables(int n, double lower = -10.0, double upper = 10.0) {
    return dvn::VarAdder(data).add(
        support::VariableBatchBuilder::continuous(n, lower, upper).build());
  }

  // Whether the mutex of the problem state is free: tried from another thread, since a
  // std::mutex must not be locked twice by one thread.
  bool mutexFree() {
    return std::async(std::launch::async,
                      [this] {
                        const bool locked = data->mutex.try_lock();
                        if (locked) {
                          data->mutex.unlock();
                        }
                        return locked;
                      })
        .get();
  }

  std::shared_ptr<dvn::Data> data;
};

inline void expectRange(const ezo::idx::List& list, int start, int count) {
  EXPECT_EQ(list.kind(), 1);
  ASSERT_EQ(list.size(), count);
  if (count > 0) {
    EXPECT_EQ(list.first(), start);
  }
  const auto* range = dynamic_cast<const ezo::idx::lib::Range*>(list.list().get());
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->start, start);
  EXPECT_EQ(range->count, count);
}

// Runs f and returns the text of the exception of type E it raises ("" when none).
template <typename E, typename F>
std::string raised(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// Names a parameterised case after its `what`.
struct NamedByWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.what;
    for (char& c : name) {
      c = c == ' ' ? '_' : c;
    }
    return name;
  }
};

}  // namespace loading_test
