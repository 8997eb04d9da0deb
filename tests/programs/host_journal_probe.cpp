// A program that solves a model as dvnhost does, through the link library loaded with dlopen, and
// does not link the stand-in optimiser's test interface: it tells whether the optimiser kept its
// journal of calls all the same. Exit status 0 when the solve left the journal empty, 1 when it
// journalled calls, 2 when the solve failed.
// Usage: host_journal_probe <link library> <model file>
#include <xprs_testapi.h>

#include <exception>
#include <iostream>

#include "link_library.h"
#include "model_reader.h"
#include "tovi/result_code.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: host_journal_probe <link library> <model file>\n";
    return 2;
  }
  try {
    const host::LinkLibrary library(argv[1]);
    kelRec model = host::readModel(argv[2]);
    const host::LinkHandle link(library);
    if (library.readyAPI(link.get(), &model) != tovi::kOk ||
        library.callSolver(link.get()) != tovi::kOk || !model.results.hasSolution) {
      std::cerr << "The model was not solved: " << model.results.message << '\n';
      return 2;
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 2;
  }
  // The journal is read through the library's exports; the interface's target is not linked.
  return xprs_test::journal().empty() ? 0 : 1;
}
