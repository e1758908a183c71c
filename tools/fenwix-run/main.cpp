#include <iostream>

#include "runtool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return fw::tools::runTool(args, std::cout, std::cerr);
}
