// tuobi-sim: runs the client on the real clock against a service, shows its
// screen as text and takes commands from a person or a script.
#include <unistd.h>

#include <iostream>
#include <string>

#include "sim/session.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = sim::parseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "tuobi-sim: " << error << "\n" << sim::usage();
    return 2;
  }
  if (options->help) {
    std::cout << sim::usage();
    return 0;
  }
  return sim::runSession(*options, std::cin, ::isatty(STDIN_FILENO) != 0, std::cout, std::cerr);
}
