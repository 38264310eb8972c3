/*
 * Fails the running test without stopping it, quoting the box's caption and text.
 */
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace tavro::testing {

void FailOnUnexpectedBox(const std::string& text, const std::string& caption) {
  ADD_FAILURE() << "a message box the test did not expect: " << caption << ": " << text;
}

}  // namespace tavro::testing
