#pragma once

// Branch and bound with Cbc, Cgl and Osi, which only the method worker links: the library runs it
// as a job there (mip_search.h), so that neither an LP nor a MIP maps those libraries in the
// caller's process, and an assertion, a crash or memory running out in them ends only the job.

#include "settings.h"
#include "solvers.h"

// The search's entry: solves model by branch and bound into solved.
extern "C" __attribute__((visibility("default"))) void xprs_mip_solve(
    const xprs_engine::ColumnModel& model, const xprs_engine::Settings& settings,
    xprs_engine::Progress& progress, xprs_engine::Solved& solved);

namespace xprs_engine {

// A search in the form of the entry: the entry itself, or the job that runs it.
using MipSolve = decltype(&xprs_mip_solve);

}  // namespace xprs_engine
