#include <gtest/gtest.h>
TEST(Dirgrad, Placeholder) {}
