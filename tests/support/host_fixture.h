#pragma once
// A test with a running session whose answers come from a strict script.
// At the end it fails the test for an unexpected or unused answer and for
// any reference still held.
#include <gtest/gtest.h>

#include "host/session/answer_provider.h"
#include "host/session/session.h"
#include "tests/support/host_printers.h"

namespace hosttest {

class HostFixture : public ::testing::Test {
 protected:
  HostFixture() { session.SetAnswerProvider(&answers); }
  void TearDown() override {
    for (const std::string& problem : answers.Problems()) ADD_FAILURE() << problem;
    EXPECT_EQ(session.LiveReferences(), 0) << ::testing::PrintToString(session.LiveReferenceReport());
  }

  host::Session session;
  host::ScriptedAnswerProvider answers;
};

}  // namespace hosttest
