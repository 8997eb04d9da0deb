#pragma once

#include <string>
#include <utility>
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

inline void addRow(kelRec& model, HostRow row) {
  model.addRow({std::move(row.name), row.sense, row.rhs, row.range}, row.columns, row.values);
}

// The model's rows and their entries, replaced by these.
inline void setRows(kelRec& model, std::vector<HostRow> rows) {
  model.rows.clear();
  model.rowEntries = kelRec::RowEntries();
  for (HostRow& row : rows) {
    addRow(model, std::move(row));
  }
}
