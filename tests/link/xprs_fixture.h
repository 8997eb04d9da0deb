#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xprs_testapi.h"

namespace dvn_test {

// Starts every test from a fresh, initialised stand-in library. Wrappers made by a test must be
// gone before the next test's reset, so tests keep them in locals or fixture members.
class XprsWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xprs_test::reset();
    ASSERT_EQ(XPRSinit(nullptr), 0);
  }
};

// One message as a problem-message callback received it.
struct ReceivedMessage {
  XPRSprob prob;
  std::string text;
  int length;
  int type;
};

// Collects the messages a wrapper forwards; its address is the callback's data.
struct MessageSink {
  static void receive(XPRSprob prob, void* data, const char* msg, int len, int msgType) {
    static_cast<MessageSink*>(data)->messages.push_back(
        {prob, std::string(msg, static_cast<std::size_t>(len)), len, msgType});
  }

  std::vector<ReceivedMessage> messages;
};

}  // namespace dvn_test
