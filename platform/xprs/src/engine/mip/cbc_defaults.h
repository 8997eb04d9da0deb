#pragma once

// What the cbc program hands Cbc before branch and bound, that the library alone does not have:
// its cut generators with their settings, its heuristics, its numbers of cut passes and its LP
// settings for the search.

class CbcModel;

namespace xprs_engine {

void addCbcCutGenerators(CbcModel& cbc);
void addCbcHeuristics(CbcModel& cbc);
// The passes of cuts at the root and in the tree, and the LP's setup for repeated solves; after
// the root LP is solved.
void setCbcSearchDefaults(CbcModel& cbc);

}  // namespace xprs_engine
