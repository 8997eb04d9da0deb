// The model of an LP run as the proofs read it, and its point against the model as given.

#include "lp_run.h"

namespace xprs_engine {

LinearView linearView(const ClpSimplex& simplex, const ColumnModel& model) {
  return {*const_cast<ClpSimplex&>(simplex).matrix(),
          simplex.getColLower(),
          simplex.getColUpper(),
          simplex.getRowLower(),
          simplex.getRowUpper(),
          [&model](int i) { return model.rowLabel(i); }};
}

std::optional<std::string> lpPointFailure(const ClpSimplex& simplex, const ColumnModel& model) {
  return primalFailure(linearView(simplex, model), simplex.getColSolution());
}

}  // namespace xprs_engine
