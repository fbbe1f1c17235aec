#include <gtest/gtest.h>

// The shared test helper links GoogleTest without its main, so this folder brings its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
