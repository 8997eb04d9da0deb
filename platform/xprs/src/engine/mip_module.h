#pragma once

// Branch and bound runs in a module of its own, libxprs_mip.so beside this library, which alone
// links Cbc, Cgl and Osi: an LP never maps them, which spares it most of a megabyte of resident
// memory (their relocated data). The module is loaded at the first MIP solve and stays for the
// process. It shares the engine's types, and the run's Progress, made by the library, lasts across
// the searches of one run.

#include <string>

#include "settings.h"
#include "solvers.h"

// The module's one export: solves model by branch and bound into solved. Its name is what dlsym
// looks for.
extern "C" __attribute__((visibility("default"))) void xprs_mip_solve(
    const xprs_engine::ColumnModel& model, const xprs_engine::Settings& settings,
    xprs_engine::Progress& progress, xprs_engine::Solved& solved);

namespace xprs_engine {

using MipSolve = decltype(&xprs_mip_solve);

// The module's entry, or why the module could not be loaded.
struct MipEngine {
  MipSolve solve = nullptr;
  std::string error;
};

MipEngine loadMipEngine();

// From now on each MIP solve loads the module from path, afresh; empty: back to the one beside
// this library, loaded once for the process.
void useMipModuleAt(std::string path);

}  // namespace xprs_engine
