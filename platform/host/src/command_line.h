#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kel_rec.h"

namespace host {

// What the user asked for on the command line.
struct Request {
  std::string modelPath;
  std::vector<kelRec::Option> options;
  kelRec::Limits limits;
  std::optional<std::string> solutionPath;
  std::optional<std::string> libraryPath;
  bool allValues = false;  // every non-zero value to the terminal, not only the first screenful
  bool help = false;
};

// Throws InputError for anything it cannot take.
Request parseCommandLine(const std::vector<std::string>& arguments);

std::string usage(const std::string& program);

}  // namespace host
