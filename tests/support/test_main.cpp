// Test entry point: adopt the locale of the environment (as the Qt program does),
// so that the comma-decimal runs of every test binary really exercise it.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
