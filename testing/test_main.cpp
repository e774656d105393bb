// The main of every test program that has none of its own. It sits alone in its object, apart from
// RunAllTests, so that the linker takes it from the archive only for a program without a main.
#include <gtest/gtest.h>

#include "testing/test_main.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return lumen::testing::RunAllTests();
}
