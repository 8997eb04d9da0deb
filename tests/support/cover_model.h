// An MPS file of an LP with columns each, in pairs, covering one row, bounded by 1: its optimum
// is half the column count. Large enough that reading, loading and solving it each need memory
// of their own, small enough to solve in a moment.
#pragma once

#include <fstream>
#include <string>

namespace support {

inline void writeCoverModel(const std::string& path, int columns) {
  std::ofstream file(path);
  file << "NAME          COVER\nROWS\n N  COST\n";
  for (int i = 0; i < columns / 2; ++i) {
    file << " G  R" << i << "\n";
  }
  file << "COLUMNS\n";
  for (int j = 0; j < columns; ++j) {
    file << "    X" << j << " COST 1 R" << j / 2 << " 1\n";
  }
  file << "RHS\n";
  for (int i = 0; i < columns / 2; ++i) {
    file << "    RHS R" << i << " 1\n";
  }
  file << "BOUNDS\n";
  for (int j = 0; j < columns; ++j) {
    file << " UP BND X" << j << " 1\n";
  }
  file << "ENDATA\n";
}

}  // namespace support
