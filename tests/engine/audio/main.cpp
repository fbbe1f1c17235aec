#include <cstdlib>

#include <gtest/gtest.h>

// The shared test helper links GoogleTest without its main, so this folder brings its own.
int main(int argc, char** argv) {
  // The device tests expect OpenAL Soft's null output, as the test runner sets it; a run by hand
  // gets the same unless the caller chose a driver.
  setenv("ALSOFT_DRIVERS", "null", /*overwrite=*/0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
