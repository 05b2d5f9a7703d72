#pragma once

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace vt::test {

// Runs the current test again in a child process of this test program with
// `env`; a success when it ended passing its one test, else a failure that
// tells `where` it ran and what it printed.
::testing::AssertionResult runCurrentTestIn(const QProcessEnvironment& env, const std::string& where);

} // namespace vt::test
