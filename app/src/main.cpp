/*
 * Turns the command line into options and hands them to the runner of the chosen mode, whose
 * result becomes the exit code, while help and version requests end with 0 and a bad argument with
 * 2.
 */
#include <iostream>

#include "battlements/version.h"
#include "options.h"
#include "runners.h"

int main(int argc, char** argv) {
  std::string error;
  bool help = false;
  const auto options = app::parseOptions(argc, argv, error, help);
  if (help) {
    std::cout << app::usage();
    return 0;
  }
  if (options && options->version) {
    std::cout << "battlements " << battlements::kVersion << "\n";
    return 0;
  }
  if (!options) {
    std::cerr << "battlements: " << error << "\n";
    return 2;
  }
  switch (options->mode) {
    case app::Options::Mode::Headless: return app::runHeadless(*options);
    case app::Options::Mode::Screenshot: return app::runScreenshot(*options);
    case app::Options::Mode::Window: return app::runWindow(*options);
  }
  return 2;
}
