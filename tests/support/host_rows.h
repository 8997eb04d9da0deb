#pragma once

#include <string>
#include <vector>

#include "kel_rec.h"

// A host row with its entries, written as one brace list in a test's model.
struct HostRow {
  std::string name;
  kelRec::RowSense sense = kelRec::RowSense::kGreaterEqual;
  double rhs = 0.0;
  double range = 0.0;
  std::vector<int> columns;
  std::vector<double> values;
};

inline void addRow(kelRec& model, const HostRow& row) {
  model.addRow({row.sense, row.rhs, row.range}, row.name, row.columns, row.values);
}

// The model's rows and their entries, replaced by these.
inline void setRows(kelRec& model, const std::vector<HostRow>& rows) {
  model.rows.clear();
  model.rowNames = kelRec::NameTable();
  model.rowEntries = kelRec::RowEntries();
  for (const HostRow& row : rows) {
    addRow(model, row);
  }
}
